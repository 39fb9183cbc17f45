#pragma once

#include <QString>

#include <optional>

namespace velto {

// Every question, message and one-line input of the program goes through this facade, so a
// test can script the answers and no test ever blocks on a modal box. The widget-based
// implementation lives above this layer; the program installs it at start.
class Messages
{
public:
    enum class Icon { Information, Warning, Error, Question };
    enum Button { NoButton = 0, Ok = 1, Cancel = 2, Yes = 4, No = 8 };
    using Buttons = int;

    virtual ~Messages() = default;

    // Shows `text` under `caption` and returns the button chosen (Cancel when closed). Enter
    // chooses `defaultButton` when one is given (a question whose safe answer is not the
    // first), else the first button.
    virtual Button show(Icon icon, const QString &caption, const QString &text,
                        Buttons buttons = Ok, Button defaultButton = NoButton) = 0;

    // Asks for one line of text; nullopt when cancelled.
    virtual std::optional<QString> input(const QString &caption, const QString &prompt,
                                         const QString &initial = QString()) = 0;

    void information(const QString &caption, const QString &text)
    {
        show(Icon::Information, caption, text, Ok);
    }
    void error(const QString &caption, const QString &text) { show(Icon::Error, caption, text, Ok); }
    bool confirm(const QString &caption, const QString &text) // OK/Cancel question
    {
        return show(Icon::Question, caption, text, Ok | Cancel) == Ok;
    }
};

// The installed facade. Until one is installed, a silent stand-in answers Cancel to every
// question and to every input, so nothing is done on a guess.
Messages &messages();

// Installs `m` (not owned; nullptr goes back to the stand-in). Returns the previous one.
Messages *setMessages(Messages *m);

} // namespace velto
