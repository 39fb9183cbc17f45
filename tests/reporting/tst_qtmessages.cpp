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
    void questionAnswersTheButtonClicked_data();
    void questionAnswersTheButtonClicked();
    void inputReturnsTheTextOrNothing();
};

void TestQtMessages::questionAnswersTheButtonClicked_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("click");
    QTest::addColumn<int>("answer");
    QTest::newRow("OK/Cancel, OK") << (Messages::Ok | Messages::Cancel) << QStringList{"OK", "Cancelar"} << "OK" << int(Messages::Ok);
    QTest::newRow("OK/Cancel, Cancel") << (Messages::Ok | Messages::Cancel) << QStringList{"OK", "Cancelar"} << "Cancelar" << int(Messages::Cancel);
    QTest::newRow("Yes/No/Cancel, No") << (Messages::Yes | Messages::No | Messages::Cancel)
                                       << QStringList{"&Sim", "&Não", "Cancelar"} << "&Não" << int(Messages::No);
    QTest::newRow("message") << int(Messages::Ok) << QStringList{"OK"} << "OK" << int(Messages::Ok);
}

void TestQtMessages::questionAnswersTheButtonClicked()
{
    QFETCH(int, buttons);
    QFETCH(QStringList, texts);
    QFETCH(QString, click);
    QFETCH(int, answer);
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
        button(box, click)->click();
    });
    const Messages::Button got = messages.show(Messages::Icon::Question, QStringLiteral("Email"),
                                               QStringLiteral("Enviar email?"), buttons);
    QCOMPARE(int(got), answer);
    QCOMPARE(caption, QStringLiteral("Email"));
    QCOMPARE(text, QStringLiteral("Enviar email?"));
    std::sort(shown.begin(), shown.end());
    std::sort(texts.begin(), texts.end());
    QCOMPARE(shown, texts);
}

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

QTEST_MAIN(TestQtMessages)
#include "tst_qtmessages.moc"
