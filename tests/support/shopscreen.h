#pragma once

// The offscreen screen of a test program as large as the shop's, 1366x768, for tests of what
// a clerk sees there. Header-only.

#include <QApplication>
#include <QRect>
#include <QTemporaryFile>
#include <QtTest>

namespace velto::test {

inline const QRect ShopScreen(0, 0, 1366, 768);

// Call before the QApplication is made; under another platform than offscreen the screen is
// the display's own.
inline void useShopScreen()
{
    static QTemporaryFile description;   // read when the application starts
    if (qgetenv("QT_QPA_PLATFORM") != "offscreen" || !description.open())
        return;
    description.write(R"({"screens": [{"name": "velto", "x": 0, "y": 0, "width": 1366, "height": 768,
                         "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    description.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + description.fileName().toLocal8Bit());
}

} // namespace velto::test

// QTEST_MAIN on the shop's screen.
#define VELTO_SHOP_SCREEN_MAIN(TestObject)                                                                             \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        velto::test::useShopScreen();                                                                                  \
        QApplication app(argc, argv);                                                                                  \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }
