#pragma once

#include <QString>
#include <exception>

// An error of the kind the operating system or runtime raises (a file that
// cannot be opened, a stored value of the wrong type). It travels up to the
// window that started the operation, which shows its text in an error box.
class PlatformError : public std::exception {
public:
    explicit PlatformError(QString text)
        : text_(std::move(text))
        , utf8_(text_.toUtf8()) {}
    const QString& text() const noexcept { return text_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString text_;
    QByteArray utf8_;
};
