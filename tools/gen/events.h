#pragma once

#include "random.h"
#include "text.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gen {

struct PokerTable {
    std::string name;
    std::string_view game;
    std::uint32_t smallBlind = 0; // cents
    std::uint32_t bigBlind = 0;
    unsigned seats = 9;
    unsigned holeCards = 2;
};

// Everything shared by all days of one seed: players, tables and the word lists, already in
// Windows-1252. Built once, then only read (also from several threads).
class World {
public:
    explicit World(std::uint64_t seed);

    std::vector<std::string> players;
    // Each player's other name, in UTF-8 and outside Windows-1252: Cyrillic, CJK or with emoji.
    std::vector<std::string> unicodeNames;
    std::vector<std::uint32_t> homeIp;
    std::vector<PokerTable> tables;

    std::vector<std::string> admins;
    std::vector<std::string> chat;
    std::vector<std::string> broadcasts;
    std::vector<std::string> tournaments;
    std::vector<std::string> currencies;
    std::vector<std::string> kickReasons;
};

struct DayContext {
    std::int64_t dayNumber = 0; // days since 1970-01-01
    std::string date;           // YYYY-MM-DD
    std::string yesterday;
    std::string tomorrow;
};

// Writes event text for one day. Counters (hand numbers, connection ids, ...) grow through
// the day and start from a value derived from the date, so consecutive days look continuous.
class EventMaker {
public:
    EventMaker(const World& world, const DayContext& day, Rng& rng);

    // Appends "|Type|description" to a line that already holds its timestamp.
    void event(Text& t);

    // Replaces `t` with one malformed line; `stamp` is the 19-character timestamp it would have
    // had.
    void awkward(Text& t, std::string_view stamp);

    // Appends "|Type|description" with a description longer than 9999 characters.
    void oversized(Text& t);

    struct UnicodeName {
        std::size_t at = 0; // where in the line the name goes
        std::string_view utf8;
    };
    // Appends "|Type|description" naming a player by their Unicode name. Text only holds
    // Windows-1252, so the name is left out of `t` and returned for the caller to insert.
    UnicodeName eventWithUnicodeName(Text& t);

private:
    enum Type : int;

    Type pickType();
    void describe(Type type, Text& t);

    void table(Text& t);
    void login(Text& t);
    void logout(Text& t);
    void connect(Text& t);
    void account(Text& t);
    void rake(Text& t);
    void listing(Text& t);
    void system(Text& t);
    void resource(Text& t);
    void api(Text& t);
    void file(Text& t);
    void audit(Text& t);
    void adminRemote(Text& t);
    void tournament(Text& t);
    void chatLine(Text& t);
    void error(Text& t);
    void log(Text& t);

    // Small building blocks.
    std::uint32_t playerIndex();
    Text& player(Text& t);
    Text& playerAt(Text& t, std::uint32_t index);
    Text& admin(Text& t);
    const PokerTable& pickTable();
    Text& tableName(Text& t, const PokerTable& tb);
    Text& ipOf(Text& t, std::uint32_t playerIdx);
    Text& randomIp(Text& t);
    Text& session(Text& t);
    Text& cards(Text& t, unsigned n);
    Text& madeHand(Text& t);
    Text& amount(Text& t, std::uint32_t bigBlind, unsigned minBb, unsigned maxBb);
    Text& size(Text& t, std::uint64_t kilobytes);
    std::uint64_t nextHand();

    const World& world_;
    const DayContext& day_;
    Rng& rng_;

    std::uint64_t hand_;
    std::uint64_t connection_;
    std::uint64_t txn_;
    std::uint64_t ticket_;
    std::uint32_t tournamentBase_;

    bool unicodePending_ = false; // the next player named gets their Unicode name
    UnicodeName unicodeName_;
};

} // namespace gen
