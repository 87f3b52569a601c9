/*
 * Builds made-up event text for the log of a poker server. A World turns a seed into fixed pools
 * of players, addresses, tables and phrases. An EventMaker then picks an event type by weight,
 * writes "|Type|" and fills in the description from those pools. Running counters for hands,
 * connections, transactions and tickets are shared between the event types, so ids grow from line
 * to line. Everything random comes from a generator that is drawn from in a fixed order, so
 * adding, removing or reordering a draw changes all output after it. Text is Windows-1252, except
 * that Unicode player names travel beside the line with their position.
 */
#include "events.h"

#include "encoding.h"

#include <initializer_list>
#include <span>

namespace gen {

namespace {

// Keeps order and repeats as they are. Both matter to the callers: a repeated entry raises its
// share of the picks, and some lists are read with a skew towards the front.
std::vector<std::string> cp1252List(std::span<const std::u8string_view> items) {
    std::vector<std::string> out;
    out.reserve(items.size());
    for (auto s : items)
        out.push_back(toCp1252(s));
    return out;
}

// Lets callers pass a braced list directly. The list's backing array lives until the end of the
// full call expression, and the result owns its strings, so no view outlives its data.
std::vector<std::string> cp1252List(std::initializer_list<std::u8string_view> items) {
    return cp1252List(std::span<const std::u8string_view>(items.begin(), items.size()));
}

// Some names carry letters outside ASCII (including the 0x80-0x9F range of Windows-1252), so
// decoding and case-insensitive search get exercised.
constexpr std::u8string_view kFirstNames[] = {
    u8"Marta",    u8"Jürgen", u8"Zoë",     u8"Renée",   u8"José",   u8"Søren",   u8"Björn",
    u8"François", u8"Ángel",  u8"Chloé",   u8"Noël",    u8"Jörg",   u8"Åsa",     u8"Ørjan",
    u8"Raúl",     u8"Inés",   u8"Begoña",  u8"Günther", u8"Šimon",  u8"Žarko",   u8"Anna",
    u8"Mike",     u8"Tom",    u8"Lisa",    u8"Kevin",   u8"Paolo",  u8"Giulia",  u8"Sven",
    u8"Olga",     u8"Dmitri", u8"Yuki",    u8"Kenji",   u8"Carlos", u8"Lucía",   u8"Pedro",
    u8"Hans",     u8"Greta",  u8"Pierre",  u8"Amélie",  u8"Hélène", u8"Laura",   u8"Nina",
    u8"David",    u8"Sarah",  u8"Emma",    u8"Lars",    u8"Erik",   u8"Mats",    u8"Nils",
    u8"Aleksi",   u8"Väinö",  u8"Tiago",   u8"João",    u8"Zoltán", u8"Márta",   u8"Ádám",
    u8"Bence",    u8"Agnès",  u8"Mónica",  u8"Andrés",  u8"Thijs",  u8"Maël",    u8"Cécile",
    u8"Jens",     u8"Karin",  u8"Uwe",     u8"Heiko",   u8"Ulla",   u8"Piotr",   u8"Ivan",
    u8"Matteo",   u8"Chiara", u8"Fredrik", u8"Ingrid",  u8"Ruairí", u8"Siobhán", u8"Seán",
    u8"Œlle",     u8"Ñako",   u8"Maja",    u8"Jonas",   u8"Felix",  u8"Timo",    u8"Sanna",
};

constexpr std::u8string_view kNicknames[] = {
    u8"AceHigh",    u8"RiverRat",   u8"NutsOnly",     u8"FishFace", u8"BluffKing", u8"TiltMaster",
    u8"DonkSlayer", u8"ChipLeader", u8"PocketRocket", u8"SetMiner", u8"Grinder",   u8"CallStation",
    u8"ShortStack", u8"Lucky",      u8"Shark",        u8"Maverick", u8"NightOwl",  u8"Calamar",
    u8"Señor",      u8"Fuchs",      u8"Bär",          u8"Élan",     u8"Crème",     u8"Dragón",
    u8"Fénix",      u8"Löwe",       u8"Wölfchen",     u8"Kaiser",   u8"Fantôme",   u8"Straße",
    u8"QuadQueens", u8"GutShot",    u8"Flopper",      u8"Nemesis",  u8"Vulcan",    u8"Müsli",
    u8"Smørrebrød", u8"Tortuga",    u8"Piraña",       u8"Žužu",
};

// Used for the fifth of the tables that are named after a city instead of after their game.
constexpr std::u8string_view kCities[] = {
    u8"Zürich", u8"Montréal", u8"Málaga",    u8"Göteborg", u8"Reykjavík", u8"São Paulo",
    u8"Kraków", u8"Köln",     u8"Genève",    u8"Bogotá",   u8"Cancún",    u8"Lisboa",
    u8"Oslo",   u8"Dublin",   u8"Las Vegas", u8"Monaco",   u8"Tromsø",    u8"Besançon",
};

constexpr std::u8string_view kChat[] = {u8"nh",
                                        u8"gg",
                                        u8"ty",
                                        u8"lol",
                                        u8"gl all",
                                        u8"nice hand",
                                        u8"sick river...",
                                        u8"¡vamos!",
                                        u8"schöne Hand",
                                        u8"très bien joué",
                                        u8"wow, runner runner",
                                        u8"why did you call that??",
                                        u8"brb",
                                        u8"ok",
                                        u8"2 outer, unreal",
                                        u8"ich bin raus",
                                        u8"bonne chance à tous",
                                        u8"ça va?",
                                        u8"olé",
                                        u8"qué suerte",
                                        u8"ty sir",
                                        u8"any1 from Köln?",
                                        u8"grüße aus Zürich",
                                        u8"donk",
                                        u8"wp",
                                        u8"omg",
                                        u8"gn all",
                                        u8"hahaha",
                                        u8"unbelievable",
                                        u8"Zeitbank bitte nicht ausreizen…",
                                        u8"„nice“ call",
                                        u8"same hand 3 times in a row",
                                        u8"dealer hates me",
                                        u8"who plays 72o like that",
                                        u8"good luck in the Sunday Million",
                                        u8"platypus",
                                        u8"¿alguien más está aburrido?",
                                        u8"nächste Runde zahl ich",
                                        u8"time!",
                                        u8"sorry, misclick",
                                        u8"min-raise, really?"};

// Names no Windows-1252 file can hold, for the Unicode encodings only. The emoji lie outside the
// BMP (surrogate pairs in UTF-16), as does the first character of 𠮷田.
constexpr std::u8string_view kCyrillicFirstMale[] = {
    u8"Дмитрий", u8"Алексей", u8"Сергей", u8"Иван", u8"Николай", u8"Андрей", u8"Олег", u8"Юрий"};
// Needs as many entries as kCyrillicFirstMale. The World constructor chooses between the two
// arrays with ?:, which yields an array only if both have the same type, length included. With
// different lengths both would decay to pointers and std::size would no longer compile.
constexpr std::u8string_view kCyrillicFirstFemale[] = {u8"Анна",    u8"Мария",   u8"Екатерина",
                                                       u8"Ольга",   u8"Наталья", u8"Светлана",
                                                       u8"Татьяна", u8"Ирина"};
// Male forms; the female ones add "а".
constexpr std::u8string_view kCyrillicLast[] = {u8"Соколов",  u8"Иванов",  u8"Смирнов",
                                                u8"Кузнецов", u8"Попов",   u8"Волков",
                                                u8"Морозов",  u8"Лебедев", u8"Ёлкин"};
// The list is shorter than the number of players who take from it, so these names come round again
// every 20 players of this kind.
constexpr std::u8string_view kCjkNames[] = {
    u8"王伟",     u8"李娜",     u8"张敏",   u8"刘洋",   u8"陈静",     u8"杨帆",   u8"赵磊",
    u8"黄丽",     u8"周杰",     u8"吴芳",   u8"佐藤健", u8"鈴木花子", u8"高橋翔", u8"田中美咲",
    u8"山本大輔", u8"𠮷田優子", u8"김민준", u8"이서연", u8"박지훈",   u8"최유진"};
// Some of these are sequences that display as one symbol: the thumb carries a skin tone modifier,
// and the family is three emoji held together by zero width joiners. Code that counts characters
// or cuts a name must cope with that.
constexpr std::u8string_view kEmojiNames[] = {u8"🚀",
                                              u8"🚀Rocket",
                                              u8"🃏Joker",
                                              u8"Lucky🍀",
                                              u8"🔥HotHand🔥",
                                              u8"🦈Shark",
                                              u8"👑KingKong",
                                              u8"💎Diamond",
                                              u8"🎲RollIt",
                                              u8"FishFace🐟",
                                              u8"AceHigh🂡",
                                              u8"👍🏽GG",
                                              u8"Family👨‍👩‍👧",
                                              u8"Moon🌙Boy"};

// Copies the bytes unchanged, as char instead of char8_t; nothing is converted. The length is
// passed along, so the view needs no terminating zero.
std::string utf8Bytes(std::u8string_view s) {
    return {reinterpret_cast<const char*>(s.data()), s.size()};
}

// Repeats act as weights. The start of each name matters too: the World constructor recognizes
// games by the prefixes "Omaha" and "Stud" to set the number of hole cards, so a new variant must
// keep the prefix to be dealt correctly.
constexpr std::string_view kGames[] = {
    "Holdem NL", "Holdem NL",      "Holdem NL", "Holdem PL",     "Holdem FL",     "Omaha PL",
    "Omaha PL",  "Omaha Hi/Lo PL", "Stud FL",   "Stud Hi/Lo FL", "Short Deck NL", "5-Card Draw PL"};

// Small and big blind in cents, from low to high. The order counts, because half of the tables
// choose their row with a skew towards the front. A big blind must not be 0, since amount() uses
// it as the limit of a random draw.
constexpr std::uint32_t kBlinds[][2] = {{1, 2},      {2, 5},       {5, 10},     {10, 25},
                                        {25, 50},    {50, 100},    {100, 200},  {200, 400},
                                        {500, 1000}, {1000, 2000}, {2500, 5000}};

// Ranks in ascending order, 13 of them. kRankPlural and kRankName use the same index, so the three
// must stay in step; madeHand() also compares indexes to find the higher rank.
constexpr std::string_view kRanks = "23456789TJQKA";
// Together with kRanks this maps a card number from 0 to 51 to its text: the remainder by 13 is
// the rank, the quotient the suit.
constexpr std::string_view kSuits = "cdhs";
constexpr std::string_view kRankPlural[] = {"Twos",   "Threes", "Fours", "Fives", "Sixes",
                                            "Sevens", "Eights", "Nines", "Tens",  "Jacks",
                                            "Queens", "Kings",  "Aces"};
constexpr std::string_view kRankName[] = {"Two",   "Three", "Four", "Five", "Six",
                                          "Seven", "Eight", "Nine", "Ten",  "Jack",
                                          "Queen", "King",  "Ace"};

// Three equal entries out of six make the current client version the most common one.
constexpr std::string_view kClients[] = {"5.2.1", "5.2.1", "5.2.1",
                                         "5.2.0", "5.1.7", "5.3.0-beta2"};
constexpr std::string_view kSystems[] = {"Windows 10", "Windows 11", "Windows 11", "macOS 14.2",
                                         "Android 13", "iOS 17.1",   "Linux"};
constexpr std::string_view kBrowsers[] = {"Chrome 119", "Firefox 120", "Safari 17", "Edge 119"};
constexpr std::string_view kLocales[] = {"de-DE", "en-GB", "es-ES", "fr-FR", "sv-SE",
                                         "pt-BR", "nb-NO", "it-IT", "fi-FI", "de-AT"};
constexpr std::string_view kCountries[] = {"DE", "AT", "CH", "ES", "FR", "SE", "NO", "DK", "FI",
                                           "PT", "BR", "IT", "NL", "GB", "IE", "CA", "MX", "AR"};
constexpr std::string_view kMailHosts[] = {"gmx.de",   "web.de",    "gmail.com", "outlook.com",
                                           "yahoo.es", "orange.fr", "telia.se",  "hotmail.com"};
constexpr std::string_view kPayMethods[] = {"Visa",        "Mastercard",    "Skrill",
                                            "Neteller",    "bank transfer", "PayPal",
                                            "Paysafecard", "Trustly"};
// All of these are TLS 1.3 suites, because connect() prints them right after "TLS 1.3".
constexpr std::string_view kCiphers[] = {"TLS_AES_256_GCM_SHA384", "TLS_AES_128_GCM_SHA256",
                                         "TLS_CHACHA20_POLY1305_SHA256"};
constexpr std::string_view kServices[] = {"HandHistoryWriter", "MailQueue",     "Cashier",
                                          "LobbyCache",        "AntiCollusion", "Replay",
                                          "StatsAggregator",   "PushGateway"};
constexpr std::string_view kPools[] = {"hand-cache", "player-cache", "message-buffers", "replay",
                                       "lobby-snapshots"};
constexpr std::string_view kPartners[] = {"partner-7",    "affiliate-portal", "mobile-app",
                                          "stats-export", "partner-12",       "backoffice"};
// api() replaces the first "{id}" of an entry with a player number. Entries without it are printed
// as they are.
constexpr std::string_view kEndpoints[] = {"GET /api/v2/players/{id}/stats",
                                           "GET /api/v2/players/{id}/balance",
                                           "GET /api/v2/lobby/tables",
                                           "GET /api/v2/tournaments",
                                           "POST /api/v2/tournaments/{id}/register",
                                           "POST /api/v2/cashier/deposit",
                                           "GET /api/v1/handhistory/{id}",
                                           "DELETE /api/v2/sessions/{id}",
                                           "PUT /api/v2/players/{id}/limits",
                                           "GET /api/v2/leaderboard?period=week",
                                           "POST /api/v2/auth/token",
                                           "GET /api/v2/health"};
constexpr std::string_view kLogModules[] = {"Cashier",     "Lobby",   "TableEngine", "Auth",
                                            "HandHistory", "Network", "Api"};
constexpr std::string_view kAdminCommands[] = {
    "reload chatfilter",          "flush lobby cache", "set maxtables 16",   "set maxtables 24",
    "show connections",           "dump table stats",  "reload bonus rules", "rotate logs",
    "set loglevel Network DEBUG", "recount rake"};
// Each error names what it concerns, so the id that follows it makes sense.
constexpr std::string_view kHandErrors[] = {
    "NullReferenceException in HandEvaluator.Evaluate, hand aborted and pot refunded",
    "Checksum mismatch in hand history block, block rewritten",
    "Database deadlock on table 'hands', transaction rolled back and retried"};
constexpr std::string_view kConnectionErrors[] = {
    "Socket error 10054 (connection reset) while sending table state",
    "Unexpected packet 0x3F in state Handshake, connection closed",
    "Send queue overflow (4,096 messages), client too slow"};
// Unlike the two lists above, these are printed without an id, so each text has to make sense
// alone.
constexpr std::string_view kOtherErrors[] = {
    "Database deadlock on table 'accounts', transaction rolled back and retried",
    "Timeout after 30 s waiting for payment provider response",
    "Out of memory allocating 64 MB for replay buffer, request dropped",
    "Failed to send mail to support queue: SMTP 451 temporary failure",
    "Lock wait timeout exceeded on 'tournament_entries'"};

} // namespace

// The same seed gives the same world. Players are drawn before tables from one generator, so an
// extra draw in the player loop would also change every table.
World::World(std::uint64_t seed) {
    const auto first = cp1252List(kFirstNames);
    const auto nick = cp1252List(kNicknames);

    Rng rng(mix(seed, 0x706C61796572ull));
    // players, homeIp and unicodeNames all get this many entries, and one index means the same
    // player in all three.
    constexpr std::uint32_t playerCount = 6000;
    players.reserve(playerCount);
    homeIp.reserve(playerCount);
    for (std::uint32_t i = 0; i < playerCount; ++i) {
        // One draw per statement: operands of + are unsequenced, and compilers differ in the
        // order they pick, which would change the output.
        std::string name;
        // Eight equally likely draws for seven name patterns; the first pattern owns two of them
        // and so gets a quarter of the players. Nothing checks for repeats, so two indexes can end
        // up with the same name.
        switch (rng.below(8)) {
        case 0:
        case 1:
            name = rng.pick(first);
            name += std::to_string(rng.range(1, 99));
            break;
        case 2:
            name = rng.pick(first);
            name += std::to_string(rng.range(1950, 2006));
            break;
        case 3:
            name = rng.pick(first) + "_";
            name += rng.pick(nick);
            break;
        case 4:
            name = rng.pick(nick);
            name += std::to_string(rng.range(1, 999));
            break;
        case 5:
            name = rng.pick(first) + ".";
            name += rng.pick(first);
            break;
        case 6:
            // One draw only, so this pattern can be a single expression.
            name = "xX" + rng.pick(nick) + "Xx";
            break;
        default:
            name = rng.pick(nick);
            name += rng.pick(first);
            break;
        }
        players.push_back(std::move(name));
        // Public-looking address: first octet away from private and loopback ranges.
        std::uint32_t first8 = std::uint32_t(rng.range(2, 222));
        // Each excluded octet moves up by one, for example 172 to 173, and none of the results is
        // excluded itself. 172 and 192 are left out as a whole, although only parts of them are
        // private.
        if (first8 == 10 || first8 == 127 || first8 == 172 || first8 == 192)
            ++first8;
        // The first octet goes into the top byte. The mask clears the lowest bit and the 1 sets
        // it, so the last octet is odd and cannot be 0: random bits 0x123456 become 0x123457.
        homeIp.push_back(first8 << 24 | std::uint32_t(rng.next() & 0xFFFFFE) | 1u);
    }

    // Without drawing from `rng`, so the output without Unicode names stays as it was. The three
    // kinds take turns, so each gets a third of the players.
    unicodeNames.reserve(playerCount);
    for (std::uint32_t i = 0; i < playerCount; ++i) {
        // Counts within one kind of name, while i % 3 selects the kind. Player 7, for example, has
        // k = 2 and kind 1, and gets the third entry of kCjkNames.
        const std::uint32_t k = i / 3;
        switch (i % 3) {
        case 0: {
            // Sexes alternate with k, so that first name, last name and ending agree.
            const bool female = k % 2;
            const auto& firsts = female ? kCyrillicFirstFemale : kCyrillicFirstMale;
            // The first name moves on every 2 steps of k and the last name every 16, when all
            // eight first names of both lists have been used. For k = 35 the name is female, with
            // first name 17 % 8 = 1 and last name 35 / 16 = 2: "Мария Смирнова". The combinations
            // repeat after 16 * 9 = 144 steps.
            std::string name = utf8Bytes(firsts[k / 2 % std::size(firsts)]) + ' ';
            name += utf8Bytes(kCyrillicLast[k / 16 % std::size(kCyrillicLast)]);
            if (female)
                name += utf8Bytes(u8"а");
            unicodeNames.push_back(std::move(name));
            break;
        }
        case 1:
            unicodeNames.push_back(utf8Bytes(kCjkNames[k % std::size(kCjkNames)]));
            break;
        default:
            unicodeNames.push_back(utf8Bytes(kEmojiNames[k % std::size(kEmojiNames)]));
            break;
        }
    }

    const auto cities = cp1252List(kCities);
    // file() draws its table file numbers below the same 320, so the two numbers belong together.
    for (unsigned i = 0; i < 320; ++i) {
        PokerTable tb;
        const std::string_view game = rng.pick(kGames);
        tb.game = game;
        // Low stakes run far more tables than high stakes.
        const auto& blinds = kBlinds[rng.percent(50) ? rng.skewed(std::size(kBlinds))
                                                     : rng.below(std::size(kBlinds))];
        tb.smallBlind = blinds[0];
        tb.bigBlind = blinds[1];
        // This draw also happens for Stud tables, where the result is replaced below. Skipping it
        // for them would shift all later draws.
        tb.seats = rng.percent(40) ? 6 : 9;
        // Other games keep the number of hole cards that PokerTable starts with.
        if (game.starts_with("Omaha")) {
            tb.holeCards = 4;
        } else if (game.starts_with("Stud")) {
            // Three hole cards also serve as the mark of a Stud game: table() tests for this value
            // to name the streets and to leave out the board.
            tb.holeCards = 3;
            tb.seats = 8;
        }
        Text t;
        // Four of five tables are called after game, stakes and a number, the rest after a city.
        // The number is random and not checked, so names can repeat.
        if (rng.percent(80)) {
            t << game << ' ';
            t.stakes(tb.smallBlind, tb.bigBlind) << " #";
            t.num(rng.range(1, 48));
        } else {
            t << rng.pick(cities) << ' ';
            t.stakes(tb.smallBlind, tb.bigBlind) << ' ' << game;
        }
        // Makes a copy, because the text buffer ends with this round of the loop.
        tb.name = std::string(t.view());
        tables.push_back(std::move(tb));
    }

    // admin() picks with a skew towards the front, so the order here decides who appears most
    // often.
    admins = cp1252List({u8"ops.karin", u8"support.mike", u8"support.inés", u8"ops.jörg",
                         u8"sec.anaïs", u8"admin", u8"support.lena", u8"ops.björn"});
    chat = cp1252List(kChat);
    broadcasts = cp1252List(
        {u8"Server maintenance at 04:00 UTC, expect 10 minutes downtime",
         u8"The Sunday Million starts in 30 minutes – register now!",
         u8"Neue Turnierserie ab Montag: Höllen-Turbo jeden Abend um 21:00",
         u8"Happy hour: double rakeback points until 20:00",
         u8"Les tables Omaha Hi/Lo sont de retour !",
         u8"Reminder: never share your password with anyone, staff will never ask for it"});
    // tournament() finds the name by id modulo the size of this list. Adding or removing an entry
    // therefore gives existing ids other names.
    tournaments = cp1252List({u8"Sunday Million", u8"Daily Freezeout", u8"Turbo Knockout",
                              u8"Nachtschicht Deepstack", u8"Mañana Madness", u8"Höllen-Turbo",
                              u8"Omaha Weekly", u8"Freeroll 1K", u8"Sit & Go 6-max",
                              u8"Crème de la Crème High Roller"});
    // The euro sign stands twice, which gives it half of the picks.
    currencies = cp1252List({u8"€", u8"€", u8"$", u8"£"});
    kickReasons = cp1252List({u8"abusive chat", u8"multi-accounting suspected",
                              u8"chip dumping investigation", u8"requested by player",
                              u8"Beleidigung im Chat", u8"bot-like timing",
                              u8"account under review – see ticket"});
}

// The values are indexes into kTypes, so both must list the types in the same order. TypeCount has
// to stay last, because it serves as the end of the loop in pickType(). The fixed underlying type
// is what allows the class to declare the enum before it is defined here.
enum EventMaker::Type : int {
    TTable,
    TLogin,
    TLogout,
    TConnect,
    TAccount,
    TRakeHouse,
    TListing,
    TSystem,
    TResource,
    TApi,
    TFile,
    TAudit,
    TAdminRemote,
    TTournament,
    TChat,
    TError,
    TLog,
    TypeCount
};

namespace {

// One row for each event type: the text printed between the separators and how often the type is
// chosen.
struct TypeInfo {
    std::string_view name;
    unsigned weight; // per mille
};

// Table traffic dominates, then the session churn; the last four are not among the
// thirteen standard types and stay rare.
constexpr TypeInfo kTypes[] = {
    {"Table", 310},    {"Login", 125},  {"Logout", 115},    {"Connect", 115},   {"Account", 90},
    {"RakeHouse", 50}, {"Listing", 40}, {"System", 30},     {"Resource", 25},   {"API", 30},
    {"File", 15},      {"Audit", 15},   {"AdminRemote", 8}, {"Tournament", 14}, {"Chat", 10},
    {"Error", 5},      {"Log", 3},
};
// Catches a missing or extra row, but not two rows in the wrong order. A new type needs an enum
// value, a row, a case in describe() and a higher number here.
static_assert(std::size(kTypes) == 17);

// Runs at compile time, for the check below.
constexpr unsigned totalWeight() {
    unsigned sum = 0;
    for (const auto& t : kTypes)
        sum += t.weight;
    return sum;
}
// pickType() draws from 0 to 999. With a smaller sum the remainder would fall to TTable, and with
// a larger one the types at the end would lose part of their share. Raising one weight means
// lowering another.
static_assert(totalWeight() == 1000);

} // namespace

// Sets the counters from which this day's ids continue. The generator is drawn from here too, so
// creating an EventMaker already moves it on by two draws.
EventMaker::EventMaker(const World& world, const DayContext& day, Rng& rng)
    : world_(world)
    , day_(day)
    , rng_(rng) {
    // Starting points move forward with the date so ids keep growing across files.
    constexpr std::int64_t serverLaunch = 18262; // 2020-01-01
    // Days since the launch. Earlier dates count as 0; without the test, the negative difference
    // would turn into a huge unsigned number.
    const std::uint64_t d =
        std::uint64_t(day.dayNumber > serverLaunch ? day.dayNumber - serverLaunch : 0);
    // Each day gets a range of two million. nextHand() moves on by 3 at most, so more than 600,000
    // hands can start before the next day's range is reached. Day 1000 begins at 2,100,000,000
    // plus up to 999.
    hand_ = 100000000ull + d * 2000000 + rng_.below(1000);
    // A connect event uses up one or two numbers, so a range of 150,000 lasts for about 75,000
    // such events even at the higher step.
    connection_ = d * 150000 + rng_.below(1000);
    txn_ = 88000000 + d * 40000;
    ticket_ = 80000 + d * 120;
    // Reserves a block of 60 ids for the day; the users add a draw below 60, so neighbouring days
    // do not share ids. The remainder keeps the base below one million: day 16,667 gives 1,000,020
    // and wraps to 20.
    tournamentBase_ = std::uint32_t(d * 60 % 1000000);
}

// Walks through the weights and subtracts each one that r does not fall into. For r = 450: minus
// 310 for Table leaves 140, minus 125 for Login leaves 15, which is below 115, so the result is
// Logout.
EventMaker::Type EventMaker::pickType() {
    unsigned r = rng_.below(1000);
    for (int i = 0; i < TypeCount; ++i) {
        if (r < kTypes[i].weight)
            return Type(i);
        r -= kTypes[i].weight;
    }
    // Not reached while the weights add up to 1000; it is there because the function has to return
    // a value.
    return TTable;
}

// Appends to what t already holds and begins with the separator, so the caller writes the
// timestamp first and no '|' after it.
void EventMaker::event(Text& t) {
    const Type type = pickType();
    t << '|' << kTypes[type].name << '|';
    describe(type, t);
}

// Kept apart from event() because some callers choose the type or write the prefix themselves. The
// switch has no default, so a compiler can warn when a new type lacks its case.
void EventMaker::describe(Type type, Text& t) {
    switch (type) {
    case TTable:
        return table(t);
    case TLogin:
        return login(t);
    case TLogout:
        return logout(t);
    case TConnect:
        return connect(t);
    case TAccount:
        return account(t);
    case TRakeHouse:
        return rake(t);
    case TListing:
        return listing(t);
    case TSystem:
        return system(t);
    case TResource:
        return resource(t);
    case TApi:
        return api(t);
    case TFile:
        return file(t);
    case TAudit:
        return audit(t);
    case TAdminRemote:
        return adminRemote(t);
    case TTournament:
        return tournament(t);
    case TChat:
        return chatLine(t);
    case TError:
        return error(t);
    case TLog:
        return log(t);
    // Only the end marker of the enum; pickType() does not return it.
    case TypeCount:
        break;
    }
}

// ---- building blocks -------------------------------------------------------------------

std::uint32_t EventMaker::playerIndex() {
    // The skew lets a small group of regulars turn up again and again, so a search for a name
    // finds more than one line. The index is also valid for homeIp and unicodeNames.
    return rng_.skewed(std::uint32_t(world_.players.size()));
}

// For lines that need the player just once. Where the address or number of the same player
// follows, the caller draws the index itself and uses playerAt().
Text& EventMaker::player(Text& t) {
    return playerAt(t, playerIndex());
}

// Writes the name in double quotes. When a Unicode name is pending, it leaves the quotes empty and
// records what belongs between them.
Text& EventMaker::playerAt(Text& t, std::uint32_t index) {
    if (unicodePending_) {
        // Cleared at once, so only the first player named in a line gets a Unicode name; a second
        // one, such as the receiver of a transfer, is written normally.
        unicodePending_ = false;
        t << '"';
        // The position is taken after the opening quote, so it is where the name has to be
        // inserted. The name is UTF-8 while the line is Windows-1252, which is why it cannot
        // simply be appended here.
        unicodeName_ = {t.size(), world_.unicodeNames[index]};
        return t << '"';
    }
    return t << '"' << world_.players[index] << '"';
}

// Staff names come from their own list and leave a pending Unicode name untouched.
Text& EventMaker::admin(Text& t) {
    return t << '"' << world_.admins[rng_.skewed(std::uint32_t(world_.admins.size()))] << '"';
}

// Returns a reference into the world's table list, so that callers can take name, blinds and seats
// from one and the same table.
const PokerTable& EventMaker::pickTable() {
    return world_.tables[rng_.skewed(std::uint32_t(world_.tables.size()))];
}

// Tables stand in single quotes, players and staff in double quotes.
Text& EventMaker::tableName(Text& t, const PokerTable& tb) {
    return t << '\'' << tb.name << '\'';
}

Text& EventMaker::ipOf(Text& t, std::uint32_t playerIdx) {
    // Mostly the player's usual address, so searching for an address finds a history.
    if (rng_.percent(85))
        return t.ip(world_.homeIp[playerIdx]);
    // The remaining 15 percent log in from somewhere else.
    return randomIp(t);
}

// Leaves out fewer first octets than the home addresses do, and the other three may take any
// value, including 0 at the end.
Text& EventMaker::randomIp(Text& t) {
    std::uint32_t first8 = std::uint32_t(rng_.range(2, 222));
    if (first8 == 10 || first8 == 127)
        ++first8;
    return t.ip(first8 << 24 | std::uint32_t(rng_.next() & 0xFFFFFF));
}

// Twelve hex digits, drawn anew each time. The id is not remembered, so the session in a logout
// line does not lead back to a login line.
Text& EventMaker::session(Text& t) {
    return t.hex(rng_.next(), 12);
}

// Deals n different cards by drawing again whenever a card is already marked in the bit set. n
// must not exceed 52, or the inner loop would never end. The marks last for one call only.
Text& EventMaker::cards(Text& t, unsigned n) {
    std::uint64_t used = 0;
    for (unsigned i = 0; i < n; ++i) {
        unsigned c;
        do
            c = rng_.below(52);
        while (used >> c & 1);
        // The shift needs a 64-bit one, because card numbers go up to 51.
        used |= std::uint64_t(1) << c;
        if (i)
            t << ' ';
        // Card 38, for example, has rank 38 % 13 = 12 and suit 38 / 13 = 2, which prints "Ah".
        t << kRanks[c % 13] << kSuits[c / 13];
    }
    return t;
}

// Makes up the name of a hand. It is not worked out from cards, so it need not fit those printed
// beside it.
Text& EventMaker::madeHand(Text& t) {
    const unsigned a = rng_.below(13);
    unsigned b = rng_.below(13);
    // Makes the ranks differ, as two pairs and a full house need two. Adding 5 modulo 13 cannot
    // lead back to a: if both are 10, b becomes 15 % 13 = 2.
    if (b == a)
        b = (a + 5) % 13;
    // The higher rank is named first, as in "two pair, Queens and Fours" for 10 and 2.
    const unsigned hi = a > b ? a : b, lo = a > b ? b : a;
    // The cases run roughly from common to rare hands, since the skewed draw favours low numbers.
    switch (rng_.skewed(9)) {
    case 0:
        return t << "a pair of " << kRankPlural[a];
    case 1:
        return t << "two pair, " << kRankPlural[hi] << " and " << kRankPlural[lo];
    case 2:
        return t << "high card " << kRankName[hi];
    case 3:
        return t << "three of a kind, " << kRankPlural[a];
    case 4:
        // a % 9 limits the lowest card to ranks 0 to 8, so the index four places higher ends at
        // 12, the Ace. The highest straight is thus Ten to Ace, and a = 12 gives Five to Nine.
        return t << "a straight, " << kRankName[a % 9] << " to " << kRankName[a % 9 + 4];
    case 5:
        return t << "a flush, " << kRankName[hi] << " high";
    case 6:
        return t << "a full house, " << kRankPlural[a] << " full of " << kRankPlural[b];
    case 7:
        return t << "four of a kind, " << kRankPlural[a];
    default:
        return t << "a straight flush, " << kRankName[a % 9] << " to " << kRankName[a % 9 + 4];
    }
}

// The limits are in big blinds, so one call suits every stake. With a big blind of 50 cents, a
// draw of 7 gives 350 cents.
Text& EventMaker::amount(Text& t, std::uint32_t bigBlind, unsigned minBb, unsigned maxBb) {
    const std::uint64_t bb = std::uint64_t(rng_.range(int(minBb), int(maxBb)));
    // Bets come in whole big blinds plus an occasional odd amount.
    std::uint64_t cents = bb * bigBlind;
    // The extra stays below one big blind, so the result can pass maxBb by less than that.
    if (rng_.percent(30))
        cents += rng_.below(bigBlind);
    return t.money(cents);
}

// From 1024 KB on, the size is shown in tenths of a megabyte, rounded down: 2500 KB gives 25000 /
// 1024 = 24 tenths, or 2.4 MB.
Text& EventMaker::size(Text& t, std::uint64_t kb) {
    if (kb < 1024)
        return t.num(kb) << " KB";
    return t.tenths(kb * 10 / 1024) << " MB";
}

std::uint64_t EventMaker::nextHand() {
    // Steps of 1 to 3 leave gaps, as if other hands had started unseen. Code that refers to a
    // running hand reads hand_ directly and gets the latest number.
    return hand_ += 1 + rng_.below(3);
}

// ---- per type ----------------------------------------------------------------------------

void EventMaker::table(Text& t) {
    // One table serves the whole line, so blinds, seats and hole cards fit together.
    const PokerTable& tb = pickTable();
    t << "Table ";
    tableName(t, tb);
    // The limits below are running sums of percentages: 34 percent player actions, 12 percent
    // started hands, 12 percent streets, and so on. To change one share, all limits after it have
    // to move.
    const unsigned r = rng_.below(100);
    if (r < 34) {
        t << ": ";
        player(t) << ' ';
        switch (rng_.below(8)) {
        case 0:
        case 1:
            t << "folds";
            break;
        case 2:
            t << "checks";
            break;
        case 3:
            // The word is written while the argument is evaluated, so it stands before the amount
            // that amount() appends.
            amount(t << "calls ", tb.bigBlind, 1, 12);
            break;
        case 4:
            amount(t << "bets ", tb.bigBlind, 1, 20);
            break;
        case 5:
            amount(t << "raises to ", tb.bigBlind, 2, 40);
            break;
        case 6:
            amount(t << "goes all-in for ", tb.bigBlind, 10, 250);
            break;
        default:
            t << "posts big blind ";
            t.money(tb.bigBlind);
            break;
        }
        if (rng_.percent(25)) {
            t << " in hand #";
            t.num(hand_);
        }
    } else if (r < 46) {
        t << ": hand #";
        // The one event that moves the hand counter on. Other lines print the number of the hand
        // started last, whichever table it belonged to.
        t.num(nextHand()) << " started, ";
        t.num(rng_.range(2, int(tb.seats))) << " players";
        if (rng_.percent(40)) {
            t << ", button seat ";
            t.num(rng_.range(1, int(tb.seats)));
        }
    } else if (r < 58) {
        static constexpr std::string_view board[] = {"flop", "turn", "river"};
        static constexpr std::string_view stud[] = {"4th street", "5th street", "6th street"};
        const unsigned s = rng_.below(3);
        const bool isStud = tb.holeCards == 3;
        t << ": " << (isStud ? stud[s] : board[s]) << " [";
        // Stud deals one card per street. Other games show the whole board so far: 3 cards on the
        // flop, 4 on the turn and 5 on the river.
        cards(t, isStud ? 1 : 3 + s) << "], pot ";
        amount(t, tb.bigBlind, 2, 80);
        if (rng_.percent(40)) {
            t << ", ";
            t.num(rng_.range(2, 5)) << " players in";
        }
    } else if (r < 70) {
        t << ": ";
        player(t) << " wins ";
        amount(t, tb.bigBlind, 3, 300) << " with ";
        madeHand(t);
        if (rng_.percent(60))
            cards(t << " [", tb.holeCards) << ']';
        if (rng_.percent(30)) {
            t << ", rake ";
            // Between a quarter and three quarters of the big blind: for 100 cents, 25 plus 0 to
            // 50. The + 1 includes the upper end and keeps the limit of the draw above 0.
            t.money(tb.bigBlind / 4 + rng_.below(tb.bigBlind / 2 + 1));
        }
    } else if (r < 78) {
        t << ": ";
        player(t) << " sits down in seat ";
        t.num(rng_.range(1, int(tb.seats))) << " with ";
        // The same 40 to 100 big blinds that the "opened by lobby" line gives as the buy-in.
        amount(t, tb.bigBlind, 40, 100);
    } else if (r < 85) {
        t << ": ";
        player(t) << " leaves seat ";
        t.num(rng_.range(1, int(tb.seats))) << " with ";
        amount(t, tb.bigBlind, 0, 400) << " after ";
        t.num(rng_.range(1, 600)) << " hands";
    } else if (r < 90) {
        // Two draws in one declaration are fine, because declarators are evaluated from left to
        // right. Both are needed before the text, which fixes their place in the sequence of
        // draws.
        const std::uint32_t a = playerIndex(), b = playerIndex();
        t << ": hand #";
        t.num(hand_) << " showdown, ";
        playerAt(t, a) << " shows [";
        cards(t, tb.holeCards) << "] (";
        madeHand(t) << "), ";
        playerAt(t, b);
        if (rng_.percent(50)) {
            t << " mucks";
        } else {
            t << " shows [";
            cards(t, tb.holeCards) << "] (";
            madeHand(t) << ')';
        }
        // Stud has no shared cards, so its showdown ends without a board.
        if (tb.holeCards != 3) {
            t << ", board [";
            cards(t, 5) << ']';
        }
        t << ", pot ";
        amount(t, tb.bigBlind, 20, 400);
    } else if (r < 93) {
        t << ": ";
        player(t) << " timed out, time bank exhausted, hand folded automatically";
    } else if (r < 96) {
        if (rng_.percent(55)) {
            t << " opened by lobby (";
            t.num(tb.seats) << " seats, blinds ";
            t.money(tb.smallBlind) << '/';
            t.money(tb.bigBlind) << ", buy-in ";
            // Widened to 64 bits before multiplying. A big blind of 100 cents gives a range of
            // 4,000 to 10,000 cents.
            t.money(std::uint64_t(tb.bigBlind) * 40) << '-';
            t.money(std::uint64_t(tb.bigBlind) * 100) << ')';
        } else {
            t << " closed after ";
            t.num(rng_.range(300, 900)) << " s idle, ";
            t.grouped(rng_.range(20, 2400)) << " hands played today";
        }
    } else {
        t << ": ";
        player(t) << " is sitting out";
        if (rng_.percent(50)) {
            t << ", will be removed in ";
            t.num(rng_.range(1, 10)) << " min";
        }
    }
}

void EventMaker::login(Text& t) {
    // Drawn once for all branches, so that the name and the usual address belong to the same
    // player.
    const std::uint32_t p = playerIndex();
    const unsigned r = rng_.below(100);
    if (r < 66) {
        t << "Player ";
        playerAt(t, p) << " logged in from ";
        ipOf(t, p);
        if (rng_.percent(60))
            t << " (client " << rng_.pick(kClients) << ", " << rng_.pick(kSystems) << ')';
        if (rng_.percent(40))
            session(t << ", session ");
    } else if (r < 74) {
        t << "Player ";
        playerAt(t, p) << " logged in via web client from ";
        // Several picks in one << chain keep their order, since C++17 evaluates the operands of <<
        // from left to right. That does not hold for +.
        ipOf(t, p) << " (" << rng_.pick(kBrowsers) << ", " << rng_.pick(kLocales) << "), session ";
        session(t);
    } else if (r < 82) {
        t << "Player ";
        playerAt(t, p) << " passed two-factor check ("
                       << (rng_.percent(70) ? "authenticator app" : "SMS code") << ") from ";
        ipOf(t, p);
    } else {
        t << "Login failed for ";
        playerAt(t, p) << " from ";
        ipOf(t, p) << ": ";
        switch (rng_.below(5)) {
        case 0:
        case 1:
            t << "wrong password (attempt ";
            t.num(rng_.range(1, 5)) << " of 5)";
            break;
        case 2:
            t << "account locked";
            break;
        case 3:
            t << "client version 4.9.8 no longer supported";
            break;
        default:
            t << "unknown user name";
            break;
        }
    }
}

void EventMaker::logout(Text& t) {
    // All branches name a player. eventWithUnicodeName() relies on this, so a new branch has to do
    // the same.
    const unsigned r = rng_.below(100);
    if (r < 30) {
        t << "Player ";
        player(t) << " logged out";
    } else if (r < 60) {
        t << "Player ";
        player(t) << " logged out, session ";
        session(t) << ", online ";
        t.duration(rng_.range(30, 6 * 3600)) << ", ";
        t.num(rng_.range(0, 900)) << " hands played";
    } else if (r < 85) {
        t << "Player ";
        player(t) << " disconnected ("
                  << (rng_.percent(60) ? "connection reset by peer" : "no heartbeat for 45 s")
                  << "), seats held for 120 s";
    } else if (r < 95) {
        t << "Session ";
        session(t) << " of ";
        player(t) << " expired after 30 min idle";
    } else {
        t << "Player ";
        player(t) << " logged out by server: duplicate login from ";
        // Drawn freely instead of from the player's usual address, because the second login is
        // meant to come from elsewhere.
        randomIp(t);
    }
}

void EventMaker::connect(Text& t) {
    const unsigned r = rng_.below(100);
    // Moves on for every connect event, including those that print an older number, so accepted
    // connections do not have consecutive ids.
    connection_ += 1 + rng_.below(2);
    if (r < 40) {
        t << "Connection #";
        t.num(connection_) << " accepted from ";
        randomIp(t) << ':';
        t.num(rng_.range(1024, 65535));
        if (rng_.percent(30))
            t << ", TLS 1.3, " << rng_.pick(kCiphers);
    } else if (r < 75) {
        t << "Connection #";
        t.num(connection_ - rng_.below(400))
            << " closed by " << (rng_.percent(80) ? "client" : "server") << " after ";
        t.duration(rng_.range(1, 5 * 3600));
        if (rng_.percent(50)) {
            size(t << " (", rng_.range(4, 40000)) << " sent, ";
            size(t, rng_.range(1, 9000)) << " received)";
        }
    } else if (r < 90) {
        t << "Connection #";
        t.num(connection_) << " from ";
        randomIp(t) << " dropped: ";
        switch (rng_.below(3)) {
        case 0:
            t << "handshake timeout after 10 s";
            break;
        case 1:
            t << "protocol error, unexpected packet 0x";
            t.hex(rng_.below(256), 2);
            break;
        default:
            t << "too many connections from this address (limit 8)";
            break;
        }
    } else {
        // Only here does the address have to match a player, so only here is an index drawn; the
        // other branches use random addresses.
        const std::uint32_t p = playerIndex();
        t << "Player ";
        playerAt(t, p) << " reconnected from ";
        ipOf(t, p) << " on connection #";
        t.num(connection_) << ", ";
        t.num(rng_.range(0, 4)) << " tables restored";
    }
}

void EventMaker::account(Text& t) {
    // Drawn for every account event, even where no currency is printed. Moving it into the
    // branches would change the sequence of draws.
    const std::string& cur = rng_.pick(world_.currencies);
    const unsigned r = rng_.below(100);
    t << "Account ";
    // Comes before the branches, so each account line starts with a named player and
    // eventWithUnicodeName() can use this type.
    player(t);
    if (r < 25) {
        t << ": deposit of " << cur;
        t.money(std::uint64_t(rng_.pick({10, 20, 25, 50, 100, 200, 500, 1000})) * 100)
            << " via " << rng_.pick(kPayMethods);
        if (rng_.percent(40)) {
            t << " ****";
            t.num(rng_.below(10000), 4);
        }
        t << (rng_.percent(92) ? " approved" : " declined by provider") << " (txn ";
        // The counter moves on first and the new value is printed. Declined deposits use up a
        // number as well.
        t.num(txn_ += 1 + rng_.below(3)) << ')';
    } else if (r < 38) {
        t << ": withdrawal of " << cur;
        t.money(rng_.range(20, 5000) * 100ull) << " via " << rng_.pick(kPayMethods);
        switch (rng_.below(3)) {
        case 0:
            t << " requested, pending review";
            break;
        case 1:
            t << " approved";
            break;
        default:
            t << " rejected: identity documents required";
            break;
        }
        t << " (txn ";
        t.num(txn_ += 1 + rng_.below(3)) << ')';
    } else if (r < 58) {
        t << ": balance ";
        t.money(rng_.skewed(500000)) << ", play chips ";
        t.grouped(rng_.range(0, 500) * 100ull);
        if (rng_.percent(30)) {
            t << ", bonus ";
            t.money(rng_.below(5000)) << " pending (";
            // Drawn before the points reached, which use it as their upper limit; so the line
            // cannot claim more points than are needed.
            const int need = rng_.range(10, 200);
            t.num(rng_.range(0, need)) << " of ";
            t.num(need) << " points)";
        }
    } else if (r < 66) {
        t << " created from ";
        randomIp(t) << ", country " << rng_.pick(kCountries) << ", e-mail "
                    << char('a' + rng_.below(26)) << "***@" << rng_.pick(kMailHosts);
        if (rng_.percent(30)) {
            t << ", referred by ";
            player(t);
        }
    } else if (r < 76) {
        t << ": transferred ";
        t.money(rng_.range(1, 1000) * 100ull) << " to ";
        player(t) << " (transfer #";
        // Transfers share the counter with deposits and withdrawals, so their numbers do not
        // collide.
        t.num(txn_ += 1) << ')';
    } else if (r < 88) {
        switch (rng_.below(6)) {
        case 0:
            t << ": password changed";
            break;
        case 1:
            t << ": e-mail address changed, confirmation sent";
            break;
        case 2:
            t << ": avatar updated";
            break;
        case 3:
            t << ": deposit limit set to " << cur;
            t.money(rng_.pick({50, 100, 200, 500}) * 100ull) << " per week";
            break;
        case 4:
            t << ": self-exclusion requested for ";
            t.num(rng_.pick({1, 3, 6, 12})) << " months";
            break;
        default:
            t << ": language set to " << rng_.pick(kLocales);
            break;
        }
    } else if (r < 95) {
        t << " locked after 5 failed logins, unlock in 15 min";
    } else {
        t << ": identity documents verified by ";
        admin(t) << " (passport, proof of address)";
    }
}

void EventMaker::rake(Text& t) {
    const unsigned r = rng_.below(100);
    if (r < 55) {
        const PokerTable& tb = pickTable();
        const std::uint64_t pot = std::uint64_t(rng_.range(3, 200)) * tb.bigBlind;
        // One and a half big blinds plus 50 cents. oversized() prints the same formula as
        // rake_cap, so a change belongs in both places.
        const std::uint64_t cap = std::uint64_t(tb.bigBlind) * 3 / 2 + 50;
        // Five percent of the pot, cut to the cap. With a big blind of 100 cents and a pot of
        // 5,000, five percent is 250, but the cap is 200, so 200 is taken.
        std::uint64_t rk = pot / 20;
        if (rk > cap)
            rk = cap;
        t << "Rake ";
        t.money(rk) << " from hand #";
        t.num(hand_) << " at ";
        tableName(t, tb) << " (pot ";
        t.money(pot);
        // Also true when five percent happens to equal the cap exactly.
        if (rk == cap)
            (t << ", capped at ").money(cap);
        t << ')';
    } else if (r < 75) {
        // The tier name below is chosen by these exact values. A new percentage without its own
        // test would be called "Platinum".
        const unsigned pct = rng_.pick({15, 20, 27, 35});
        const std::uint64_t base = rng_.range(100, 90000);
        t << "Rakeback ";
        // Multiplies before dividing to lose less: 1999 * 15 / 100 gives 299, while dividing first
        // would give 285.
        t.money(base * pct / 100) << " credited to ";
        player(t) << " ("
                  << (pct == 15   ? "Bronze"
                      : pct == 20 ? "Silver"
                      : pct == 27 ? "Gold"
                                  : "Platinum")
                  << " tier, ";
        t.num(pct) << "% of ";
        t.money(base) << ')';
    } else if (r < 90) {
        t << "Hourly rake: ";
        t.grouped(rng_.range(300, 4000)) << " hands, ";
        t.money(rng_.range(40000, 900000)) << " collected from ";
        t.num(rng_.range(40, 180)) << " tables, house total today ";
        t.money(rng_.range(1000000, 9000000));
    } else {
        const int entries = rng_.range(12, 2400);
        const int fee = rng_.pick({50, 100, 200, 1000});
        t << "Tournament #";
        // Uses the same block of 60 ids as tournament(), so both write about the same tournaments.
        t.num(tournamentBase_ + rng_.below(60)) << " fees collected: ";
        t.grouped(entries) << " entries x ";
        t.money(fee) << " = ";
        // The product is calculated from the printed figures, so the line adds up: 120 entries at
        // 200 cents give 24,000 cents.
        t.money(std::uint64_t(entries) * fee);
    }
}

void EventMaker::listing(Text& t) {
    const unsigned r = rng_.below(100);
    if (r < 35) {
        t << "Lobby list refreshed: ";
        t.num(rng_.range(90, 180)) << " cash tables, ";
        t.num(rng_.range(8, 40)) << " tournaments, ";
        t.grouped(rng_.range(300, 2600)) << " players seated, ";
        t.num(rng_.range(0, 300)) << " waiting";
    } else if (r < 70) {
        const PokerTable& tb = pickTable();
        player(t) << " requested table list (game=";
        t << tb.game << ", stakes=";
        t.stakes(tb.smallBlind, tb.bigBlind) << (rng_.percent(50) ? ", seats free" : "") << "), ";
        t.num(rng_.range(0, 40)) << " results";
        if (rng_.percent(40)) {
            t << " in ";
            t.num(rng_.range(1, 30)) << " ms";
        }
    } else {
        const PokerTable& tb = pickTable();
        player(t);
        if (rng_.percent(60)) {
            t << " added to waiting list for ";
            tableName(t, tb) << " at position ";
            t.num(rng_.range(1, 12));
        } else {
            t << " removed from waiting list for ";
            tableName(t, tb) << (rng_.percent(70) ? " (seated)" : " (left lobby)");
        }
    }
}

void EventMaker::system(Text& t) {
    const unsigned r = rng_.below(100);
    if (r < 30) {
        t << "Heartbeat: uptime ";
        t.num(rng_.range(0, 40)) << "d ";
        t.duration(rng_.below(86400)) << ", ";
        t.grouped(rng_.range(400, 4000)) << " players online, ";
        t.num(rng_.range(60, 200)) << " tables, CPU ";
        t.num(rng_.range(8, 97)) << "%, memory ";
        // Tenths again: 30 to 150 stand for 3.0 to 15.0 GB, which stays below the 16 GB named as
        // the total.
        t.tenths(rng_.range(30, 150)) << " GB of 16 GB, ";
        t.grouped(rng_.range(100, 3000)) << " msgs/s";
    } else if (r < 45) {
        if (rng_.percent(50)) {
            t << "Scheduled backup of database 'orvane_main' started";
        } else {
            t << "Scheduled backup of database 'orvane_main' finished in ";
            t.num(rng_.range(60, 900)) << " s (";
            t.tenths(rng_.range(30, 90)) << " GB)";
        }
    } else if (r < 55) {
        t << "Configuration reloaded from D:\\Orvane\\server.ini: ";
        t.num(rng_.range(0, 6)) << " settings changed";
    } else if (r < 65) {
        t << "Broadcast to all players: \"" << rng_.pick(world_.broadcasts) << '"';
    } else if (r < 80) {
        t << "Service '" << rng_.pick(kServices) << "' restarted (previous instance hung for ";
        t.num(rng_.range(5, 120)) << " s)";
    } else if (r < 90) {
        t << "Clock check: offset to time.orvane.net " << (rng_.percent(50) ? '+' : '-') << "0.";
        // These are the digits after "0.", so leading zeros matter: 7 has to read 0.007. The width
        // of 3 takes care of that, and the offset stays below 0.2 s.
        t.num(rng_.below(200), 3) << " s";
    } else {
        t << "Maintenance window scheduled for " << day_.tomorrow << " 04:00 UTC (";
        t.num(rng_.pick({10, 15, 30})) << " min)";
    }
}

void EventMaker::resource(Text& t) {
    const unsigned r = rng_.below(100);
    if (r < 25) {
        const int total = rng_.pick({256, 400, 512, 1024});
        const int used = rng_.range(total / 5, total);
        // Rounded down, and the warning depends on the rounded value: 480 of 512 MB gives 93 and
        // is a warning.
        const int pct = used * 100 / total;
        t << (pct >= 90 ? "Warning: memory pool '" : "Memory pool '") << rng_.pick(kPools)
          << "' at ";
        t.num(pct) << "% (";
        t.num(used) << " MB of ";
        t.num(total) << " MB)";
    } else if (r < 45) {
        const int free = rng_.range(20, 900);
        t << "Disk " << (rng_.percent(70) ? "D:" : "E:") << ' ';
        t.num(free) << " GB free of 1,024 GB (";
        // The free share is rounded down, so the used share is rounded up: 300 GB free is 29
        // percent, shown as 71 percent used.
        t.num(100 - free * 100 / 1024) << "% used)";
    } else if (r < 65) {
        const int busy = rng_.range(4, 64);
        t << "Thread pool 'table-workers': ";
        t.num(busy) << " of 64 busy, ";
        // Tasks queue up only when more than 56 of the 64 threads are busy. In the other case
        // nothing is drawn.
        t.num(busy > 56 ? rng_.range(1, 80) : 0) << " queued";
    } else if (r < 85) {
        t << "DB pool: ";
        t.num(rng_.range(2, 32)) << " of 32 connections in use, slowest query ";
        t.num(rng_.range(3, 2500)) << " ms";
    } else {
        t << "Network: ";
        t.num(rng_.range(40, 900)) << " Mbit/s out, ";
        t.num(rng_.range(5, 120)) << " Mbit/s in, ";
        t.grouped(rng_.range(2000, 90000)) << " packets/s";
    }
}

void EventMaker::api(Text& t) {
    std::string_view ep = rng_.pick(kEndpoints);
    const auto brace = ep.find("{id}");
    if (brace != std::string_view::npos) {
        t << ep.substr(0, brace);
        // The player's index plus 100000 serves as a lasting number; file() builds avatar names in
        // the same way.
        t.num(100000 + playerIndex());
        // Continues after the placeholder; 4 is the length of "{id}".
        t << ep.substr(brace + 4);
    } else {
        t << ep;
    }
    // Eleven of the twenty entries are 200, which makes it 55 percent of the answers.
    static constexpr unsigned codes[] = {200, 200, 200, 200, 200, 200, 200, 200, 200, 200,
                                         200, 201, 204, 400, 401, 403, 404, 429, 500, 503};
    const unsigned code = rng_.pick(codes);
    t << " -> ";
    t.num(code) << " in ";
    // 503 takes between 1 and 30 seconds, like a request that waited in vain; other codes answer
    // within 400 ms.
    t.num(code == 503 ? rng_.range(1000, 30000) : rng_.range(2, 400))
        << " ms (key " << rng_.pick(kPartners);
    if (code == 429)
        t << ", rate limit 600/min exceeded";
    else if (code < 300) {
        t << ", ";
        size(t, rng_.range(1, 300));
    }
    t << ')';
}

void EventMaker::file(Text& t) {
    const unsigned r = rng_.below(100);
    if (r < 30) {
        t << "Hand history D:\\Orvane\\hh\\" << day_.date << "\\table_";
        // Matches the 320 tables that the World constructor creates.
        t.num(rng_.below(320), 4) << ".txt appended (";
        t.num(rng_.range(1, 120)) << " hands, ";
        size(t, rng_.range(2, 400)) << ')';
    } else if (r < 40) {
        t << "Log file EventLog" << day_.yesterday << ".txt closed (";
        size(t, rng_.range(200000, 1500000))
            << "), archived as EventLog" << day_.yesterday << ".zip";
    } else if (r < 55) {
        t << "Export players_" << day_.date << ".csv written (";
        t.grouped(rng_.range(1000, 90000)) << " rows, ";
        size(t, rng_.range(100, 20000)) << ')';
    } else if (r < 70) {
        const std::uint32_t p = playerIndex();
        t << "Avatar upload from ";
        playerAt(t, p) << ": avatar_";
        t.num(100000 + p) << (rng_.percent(70) ? ".png (" : ".jpg (");
        // Kept in a variable because the size decides the outcome: up to and including 2048 KB is
        // accepted, above that rejected.
        const int kb = rng_.range(8, 4000);
        size(t, kb) << (kb > 2048 ? ") rejected, file too large" : ") accepted");
    } else if (r < 80) {
        if (rng_.percent(50)) {
            t << "Certificate orvane.net.pfx expires in ";
            t.num(rng_.range(10, 300)) << " days";
        } else {
            t << "Loaded ";
            t.grouped(rng_.range(200, 3000)) << " entries from chatfilter_"
                                             << rng_.pick({"de", "en", "es", "fr", "sv"}) << ".txt";
        }
    } else if (r < 85) {
        t << "Cannot open D:\\Orvane\\hh\\" << day_.date << "\\table_";
        t.num(rng_.below(320), 4) << ".txt: sharing violation, retry ";
        t.num(rng_.range(1, 3)) << " of 3";
    } else {
        t << "Deleted ";
        t.num(rng_.range(1, 400)) << " temp files from D:\\Orvane\\tmp (";
        size(t, rng_.range(10, 90000)) << ')';
    }
}

void EventMaker::audit(Text& t) {
    const unsigned r = rng_.below(100);
    if (r < 30) {
        admin(t) << " viewed account ";
        player(t) << " (ticket #";
        // A step of 0 to 2 means that several views can belong to one ticket. The adjustment below
        // adds exactly 1 and so gets a new one.
        t.num(ticket_ += rng_.below(3)) << ')';
    } else if (r < 50) {
        t << "Chip adjustment " << (rng_.percent(80) ? '+' : '-');
        t.money(rng_.range(1, 200) * 500ull) << " for ";
        player(t) << " by ";
        admin(t) << ", reason: "
                 << rng_.pick({"refund after server disconnect", "goodwill bonus",
                               "chargeback reversal", "tournament cancellation refund"})
                 << " (ticket #";
        t.num(ticket_ += 1) << ')';
    } else if (r < 65) {
        const std::uint32_t a = playerIndex(), b = playerIndex();
        t << "Security check flagged ";
        playerAt(t, a) << " and ";
        playerAt(t, b) << " at ";
        tableName(t, pickTable()) << " (";
        if (rng_.percent(50)) {
            t << "same IP ";
            t.ip(world_.homeIp[a]) << ", ";
        }
        t.num(rng_.range(20, 400)) << " hands together)";
    } else if (r < 75) {
        t << "Role \"" << rng_.pick({"cashier", "support", "tournament-director", "security"})
          << "\" " << (rng_.percent(70) ? "granted to " : "revoked from ");
        admin(t) << " by \"admin\"";
    } else if (r < 90) {
        t << "Staff login ";
        admin(t) << " from 192.168.10.";
        t.num(rng_.range(2, 60)) << " (backoffice 3.4.0)";
    } else {
        admin(t) << " exported player list (";
        t.grouped(rng_.range(100, 30000)) << " rows) for compliance report";
    }
}

void EventMaker::adminRemote(Text& t) {
    const unsigned r = rng_.below(100);
    // Each line is drawn independently: a closed console session need not have a matching connect
    // line before it.
    if (r < 20) {
        t << "Remote console connected: ";
        admin(t) << " from 192.168.10.";
        t.num(rng_.range(2, 60)) << " (console 3.1.2)";
    } else if (r < 35) {
        admin(t) << " kicked ";
        player(t) << " from ";
        tableName(t, pickTable()) << " (reason: " << rng_.pick(world_.kickReasons) << ')';
    } else if (r < 45) {
        admin(t) << " paused table ";
        tableName(t, pickTable()) << " for ";
        t.num(rng_.range(1, 15)) << " min";
    } else if (r < 65) {
        admin(t) << " sent message to ";
        player(t) << ": \""
                  << rng_.pick({"Please keep the chat friendly.",
                                "Your withdrawal has been approved.",
                                "Please contact support about your account."})
                  << '"';
    } else if (r < 85) {
        admin(t) << " ran: " << rng_.pick(kAdminCommands);
    } else {
        t << "Remote console session of ";
        admin(t) << " closed after ";
        t.duration(rng_.range(20, 4 * 3600));
    }
}

void EventMaker::tournament(Text& t) {
    const std::uint32_t id = tournamentBase_ + rng_.below(60);
    // The name follows from the id, so one tournament keeps its name across events: id 123457
    // gives 7, "Freeroll 1K".
    const std::string& name = world_.tournaments[id % world_.tournaments.size()];
    const unsigned r = rng_.below(100);
    if (r < 30) {
        const int level = rng_.range(1, 30);
        // Blinds grow with the square of the level: level 5 gives 5 * 5 * 20 = 500, with a small
        // blind of 250 and an ante of 62.
        const std::uint64_t bb = std::uint64_t(level) * level * 20;
        t << "Tournament #";
        t.num(id) << " '" << name << "' level ";
        t.num(level) << ": blinds ";
        t.grouped(bb / 2) << '/';
        t.grouped(bb) << " ante ";
        t.grouped(bb / 8) << ", ";
        // Drawn before the number of players left, which it limits.
        const int entries = rng_.range(20, 2400);
        t.grouped(rng_.range(2, entries)) << " of ";
        t.grouped(entries) << " players left";
    } else if (r < 65) {
        const int entries = rng_.range(20, 2400);
        const int place = rng_.range(1, entries);
        t << "Tournament #";
        t.num(id) << ": ";
        player(t) << " finished ";
        // 11, 12 and 13 take "th" despite their last digit, and so do 111 or 212, hence the second
        // test modulo 100. 21 still becomes "21st".
        t.num(place) << (place % 10 == 1 && place % 100 != 11   ? "st"
                         : place % 10 == 2 && place % 100 != 12 ? "nd"
                         : place % 10 == 3 && place % 100 != 13 ? "rd"
                                                                : "th")
                     << " of ";
        t.grouped(entries);
        // Only the top eighth is paid: with 100 entries, places 1 to 12, since 13 * 8 = 104 is too
        // many.
        if (place * 8 <= entries) {
            t << ", prize ";
            // Ten per entry in full currency units, divided by the place: 100 entries and place 4
            // give 25,000 cents. The place is at least 1, so the division is always defined.
            t.money(std::uint64_t(entries) * 1000 / std::uint64_t(place));
        }
    } else if (r < 85) {
        player(t) << " registered for tournament #";
        t.num(id) << " '" << name << "' (buy-in ";
        const int buyIn = rng_.pick({0, 100, 500, 1000, 5000, 10000});
        if (buyIn == 0)
            t << "freeroll)";
        else {
            t.money(buyIn) << '+';
            // The fee is a tenth of the buy-in and is printed after the plus sign.
            t.money(buyIn / 10) << ')';
        }
    } else if (rng_.percent(50)) {
        const int entries = rng_.range(20, 2400);
        t << "Tournament #";
        t.num(id) << " '" << name << "' started with ";
        t.grouped(entries) << " players, prize pool ";
        t.money(std::uint64_t(entries) * 1000);
    } else {
        t << "Tournament #";
        t.num(id) << " '" << name << "' won by ";
        player(t) << ", prize ";
        t.money(rng_.range(10000, 5000000)) << ", duration ";
        t.duration(rng_.range(1800, 12 * 3600));
    }
}

void EventMaker::chatLine(Text& t) {
    const unsigned r = rng_.below(100);
    // Drawn before the branches, although the mute line does not mention a table; so the draw
    // takes place for every chat event.
    const PokerTable& tb = pickTable();
    if (r < 80) {
        tableName(t, tb) << ' ';
        player(t) << ": " << rng_.pick(world_.chat);
    } else if (r < 95) {
        t << "Message from ";
        player(t) << " at ";
        tableName(t, tb) << " blocked by chat filter (";
        t.num(rng_.range(1, 4)) << " words)";
    } else {
        player(t) << " muted for ";
        t.num(rng_.pick({5, 10, 30, 60})) << " min by ";
        admin(t);
    }
}

void EventMaker::error(Text& t) {
    switch (rng_.below(3)) {
    case 0:
        t << rng_.pick(kHandErrors) << " (hand #";
        // Reports the hand started last without moving the counter; the connection error below
        // does the same with connection_.
        t.num(hand_) << ')';
        break;
    case 1:
        t << rng_.pick(kConnectionErrors) << " (connection #";
        t.num(connection_) << ')';
        break;
    default:
        t << rng_.pick(kOtherErrors);
        break;
    }
}

void EventMaker::log(Text& t) {
    switch (rng_.below(3)) {
    case 0:
        t << "Log level set to " << rng_.pick({"DEBUG", "INFO", "WARN"}) << " for module '"
          << rng_.pick(kLogModules) << "' by ";
        admin(t);
        break;
    case 1:
        t << "Log file EventLog" << day_.date << ".txt opened";
        break;
    default:
        t << "Log queue full, ";
        t.num(rng_.range(1, 400)) << " entries dropped";
        break;
    }
}

// Works like event(), but takes only types that name a player and returns the Unicode name with
// its position in t. The line holds empty quotes there. The caller has to insert the name, and
// must count in any text it adds before that position.
EventMaker::UnicodeName EventMaker::eventWithUnicodeName(Text& t) {
    // Every description of these types names a player.
    static constexpr Type kNaming[] = {TLogin, TLogin, TLogout, TAccount, TChat};
    const Type type = rng_.pick(kNaming);
    t << '|' << kTypes[type].name << '|';
    // Removes the result of an earlier call, so that it cannot be returned a second time.
    unicodeName_ = {};
    unicodePending_ = true;
    describe(type, t);
    // If a description ever named no player, the flag would still be set and an ordinary event
    // later would get empty quotes. Clearing it here prevents that.
    unicodePending_ = false;
    return unicodeName_;
}

// ---- malformed and oversized lines ---------------------------------------------------------

void EventMaker::awkward(Text& t, std::string_view stamp) {
    // Unlike event(), this writes the whole line, timestamp included, and throws away what t held.
    // The cases count on a stamp of 19 characters.
    t.clear();
    switch (rng_.below(8)) {
    case 0: // empty line
        break;
    case 1: // shorter than a timestamp: a cut-off write or a marker
        if (rng_.percent(50))
            t << stamp.substr(0, 1 + rng_.below(18));
        else
            t << rng_.pick({"--", "*** restart ***", "EOF", "(null)", "...", "-- marker --"});
        break;
    case 2: // timestamp and separator, nothing else: exactly 20 characters
        t << stamp << '|';
        break;
    case 3: // separator inside the timestamp area
        if (rng_.percent(50)) {
            t << stamp;
            // Overwrites one of the 19 characters of the stamp, so a separator appears too early;
            // event() then adds the regular ones.
            t[rng_.below(19)] = '|';
            event(t);
        } else {
            // Type first, no timestamp at all.
            t.clear();
            event(t);
            // A copy is needed, because the view points into t, which is cleared next. Dropping
            // the first character turns "|Login|..." into "Login|...".
            const std::string rest(t.view().substr(1));
            t.clear();
            t << rest;
        }
        break;
    case 4: { // no separator after the timestamp's one
        t << stamp;
        // The place where event() is about to put its first separator. The search below starts one
        // further on and so finds the one after the type, which is turned into a space.
        const std::size_t typeSep = t.size();
        event(t);
        const std::size_t second = t.view().find('|', typeSep + 1);
        if (second != std::string_view::npos)
            t[second] = ' ';
        break;
    }
    case 5: { // empty type
        t << stamp << '|';
        // A real type is still drawn and described; only its name is missing, which leaves "||"
        // after the stamp.
        const Type type = pickType();
        t << '|';
        describe(type, t);
        break;
    }
    case 6: { // description with more separators
        t << stamp;
        switch (rng_.below(3)) {
        case 0:
            t << "|API|GET /api/v2/export?cols=name|chips|seat -> 200 in ";
            t.num(rng_.range(5, 90)) << " ms";
            break;
        case 1:
            t << "|Chat|";
            tableName(t, pickTable()) << ' ';
            player(t) << ": gg | wp | ty";
            break;
        default:
            // Takes the name straight from the list, because the quotes here enclose the whole row
            // and not the player.
            t << "|File|Import row rejected: \"" << world_.players[playerIndex()] << '|';
            t.money(rng_.range(100, 100000)) << '|' << pickTable().name << "|";
            t.num(rng_.range(1, 9)) << "\" (expected 5 columns)";
            break;
        }
        break;
    }
    default: { // letters where the time should be
        for (int i = 0; i < 19; ++i) {
            const unsigned c = rng_.below(52);
            // 0 to 25 become capitals and 26 to 51 small letters: 30 gives 'e'.
            t << char(c < 26 ? 'A' + c : 'a' + (c - 26));
        }
        event(t);
        break;
    }
    }
}

// Appends a single very long event to a timestamp that the caller has already written. Whole
// entries are added until the target is reached, so the line ends after a complete entry and
// slightly above the target.
void EventMaker::oversized(Text& t) {
    const std::size_t start = t.size();
    // Counted from the current length, so the 10,000 to 16,000 characters apply to the event
    // alone.
    const std::size_t target = start + std::size_t(rng_.range(10000, 16000));
    if (rng_.percent(50)) {
        t << "|System|Configuration dump (server.ini): server.name=Orvane-01; server.port=7777";
        for (unsigned i = 0; t.size() < target; ++i) {
            // Walks through the tables in order and starts again at the first if they run out
            // before the target is reached, while i keeps counting.
            const PokerTable& tb = world_.tables[i % world_.tables.size()];
            t << "; table.";
            t.num(i) << ".name=" << tb.name << "; table.";
            t.num(i) << ".seats=";
            t.num(tb.seats) << "; table.";
            t.num(i) << ".rake_cap=";
            t.money(std::uint64_t(tb.bigBlind) * 3 / 2 + 50);
        }
    } else {
        t << "|Listing|Full lobby snapshot for replication: ";
        for (unsigned i = 0; t.size() < target; ++i) {
            const PokerTable& tb = world_.tables[i % world_.tables.size()];
            if (i)
                t << ", ";
            tableName(t, tb) << ' ';
            // Limited by the seats of the table, so no more players are seated than it can hold.
            t.num(rng_.range(0, int(tb.seats))) << '/';
            t.num(tb.seats) << " seated, avg pot ";
            amount(t, tb.bigBlind, 2, 60);
        }
    }
}

} // namespace gen
