#pragma once

#include <QString>
#include <exception>

// An error of the kind the operating system or runtime raises (a file that
// cannot be opened, a stored value of the wrong type). It travels up to the
// window that started the operation, which shows its text in an error box,
// and the detail, when there is one, in the box's details.
class PlatformError : public std::exception {
public:
    explicit PlatformError(QString text, QString detail = {})
        : text_(std::move(text))
        , detail_(std::move(detail))
        , utf8_(text_.toUtf8()) {}
    const QString& text() const noexcept { return text_; }
    const QString& detail() const noexcept { return detail_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString text_;
    QString detail_;
    QByteArray utf8_;
};

// A file whose lines are shown changed since they were read (cut short,
// replaced, deleted). Work the user asked for shows it as any error; work
// the window does on its own leaves it to the status bar, since following
// a file that is replaced meets it as a matter of course.
class FileChanged : public PlatformError {
public:
    using PlatformError::PlatformError;
};
