// The message facade on real boxes: Portuguese buttons and the answer of the one clicked.
#include "reporting/qtmessages.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace velto;

namespace {

// Acts on the modal box once it is up.
void onModal(std::function<void(QWidget *)> act)
{
    // The box's exec blocks the caller, so a parentless timer polls every 10 ms until a modal
    // widget is active. It then stops, schedules its own deletion and acts once. It must be armed
    // before the blocking call.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            act(w);
        }
    });
    timer->start();
}

// Matches the exact text, including any "&" mnemonic, and returns nullptr when no button has it.
// Callers dereference the result directly.
QPushButton *button(QWidget *box, const QString &text)
{
    for (QPushButton *b : box->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace

class TestQtMessages : public QObject
{
    Q_OBJECT
private slots:
    // The slots are declared here and defined below the class.
    void questionAnswersTheButtonClicked_data();
    void questionAnswersTheButtonClicked();
    void inputReturnsTheTextOrNothing();
    void boxesAreAsWideAsTheirCaption_data();
    void boxesAreAsWideAsTheirCaption();
};

// The columns hold the Messages button flags, the texts the box must show, what to press, the
// expected answer and the default button (0 names none).
void TestQtMessages::questionAnswersTheButtonClicked_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("click");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("defaultButton");
    // OK and Cancel show as "OK" and "Cancelar", and clicking each returns its own flag.
    QTest::newRow("OK/Cancel, OK") << (Messages::Ok | Messages::Cancel) << QStringList{"OK", "Cancelar"} << "OK" << int(Messages::Ok) << 0;
    QTest::newRow("OK/Cancel, Cancel") << (Messages::Ok | Messages::Cancel) << QStringList{"OK", "Cancelar"} << "Cancelar" << int(Messages::Cancel) << 0;
    QTest::newRow("Yes/No/Cancel, No") << (Messages::Yes | Messages::No | Messages::Cancel)
                                       << QStringList{"&Sim", "&Não", "Cancelar"} << "&Não" << int(Messages::No) << 0;
    QTest::newRow("Yes/No, Yes") << (Messages::Yes | Messages::No) << QStringList{"&Sim", "&Não"} << "&Sim" << int(Messages::Yes) << 0;
    // Esc on a Yes/No question is No: the sale a clerk escapes from twice is kept
    QTest::newRow("Yes/No, Esc") << (Messages::Yes | Messages::No) << QStringList{"&Sim", "&Não"} << "Esc" << int(Messages::No) << 0;
    // A plain message with a single OK still answers Ok.
    QTest::newRow("message") << int(Messages::Ok) << QStringList{"OK"} << "OK" << int(Messages::Ok) << 0;
    // Enter answers the first button, unless the question names its safe answer
    QTest::newRow("Yes/No, Enter") << (Messages::Yes | Messages::No) << QStringList{"&Sim", "&Não"} << "Enter"
                                   << int(Messages::Yes) << 0;
    // Naming No as the default moves Enter from the first button to No.
    QTest::newRow("Yes/No, No the default, Enter") << (Messages::Yes | Messages::No) << QStringList{"&Sim", "&Não"}
                                                   << "Enter" << int(Messages::No) << int(Messages::No);
}

// Arms the modal handler before show(), which blocks until the box closes. The handler records the
// caption, the text and the button texts before pressing or clicking.
void TestQtMessages::questionAnswersTheButtonClicked()
{
    QFETCH(int, buttons);
    QFETCH(QStringList, texts);
    QFETCH(QString, click);
    QFETCH(int, answer);
    QFETCH(int, defaultButton);
    QtMessages messages;
    QString caption, text;
    QStringList shown;
    onModal([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        QVERIFY(box);
        caption = box->windowTitle();
        text = box->text();
        for (QAbstractButton *b : box->buttons())
            shown.append(b->text());
        // Esc goes to the box itself. Enter goes to the focused widget when there is one,
        // otherwise to the box.
        if (click == u"Esc")
            QTest::keyClick(box, Qt::Key_Escape);
        else if (click == u"Enter")
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box, Qt::Key_Return);
        else
            button(box, click)->click();
    });
    const Messages::Button got = messages.show(Messages::Icon::Question, QStringLiteral("Email"),
                                               QStringLiteral("Enviar email?"), buttons,
                                               Messages::Button(defaultButton));
    QCOMPARE(int(got), answer);
    QCOMPARE(caption, QStringLiteral("Email"));
    QCOMPARE(text, QStringLiteral("Enviar email?"));
    // Both lists are sorted, so only the set of button texts is compared, not their order in the
    // box.
    std::sort(shown.begin(), shown.end());
    std::sort(texts.begin(), texts.end());
    QCOMPARE(shown, texts);
}

// OK returns the typed text wrapped in the optional, and Cancel returns an empty optional.
void TestQtMessages::inputReturnsTheTextOrNothing()
{
    QtMessages messages;
    onModal([](QWidget *w) {
        w->findChild<QLineEdit *>()->setText(QStringLiteral("ana"));
        button(w, QStringLiteral("OK"))->click();
    });
    QCOMPARE(messages.input(QStringLiteral("Localizar"), QStringLiteral("Texto"), {}), std::optional<QString>(QStringLiteral("ana")));
    onModal([](QWidget *w) { button(w, QStringLiteral("Cancelar"))->click(); });
    QCOMPARE(messages.input(QStringLiteral("Localizar"), QStringLiteral("Texto"), {}), std::optional<QString>());
}

void TestQtMessages::boxesAreAsWideAsTheirCaption_data()
{
    QTest::addColumn<bool>("input");
    QTest::newRow("input") << true;
    QTest::newRow("message") << false;
}

// A short question under a long caption: the whole caption fits in the title bar (its text in
// bold beside the icon and the frame's buttons).
void TestQtMessages::boxesAreAsWideAsTheirCaption()
{
    // needed is the caption's bold width plus 100 px for the icon and the frame's buttons. The
    // box, whether an input or a message, must be at least that wide.
    QFETCH(bool, input);
    const QString caption = QStringLiteral("Configurar Impressão Bobina Configurar Impressão");
    QtMessages messages;
    int width = 0;
    int needed = 0;
    onModal([&](QWidget *w) {
        QFont bold = w->font();
        bold.setBold(true);
        needed = QFontMetrics(bold).horizontalAdvance(caption) + 100;
        width = w->width();
        // Clicking closes the box, so the blocking call below returns and the check can run.
        button(w, input ? QStringLiteral("Cancelar") : QStringLiteral("OK"))->click();
    });
    if (input)
        messages.input(caption, QStringLiteral("Porta"), {});
    else
        messages.show(Messages::Icon::Information, caption, QStringLiteral("Ok."), Messages::Ok);
    // On failure the message shows both the actual width and the width needed.
    QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1 px for %2").arg(width).arg(needed)));
}

QTEST_MAIN(TestQtMessages)
#include "tst_qtmessages.moc"
