// The backup file name proposed by the database window and the log's timing frame.
#include "admin/backupfbk.h"
#include "admin/monitorlog.h"

#include <QSet>
#include <QtTest>

using namespace velto;

class TestBackupFbk : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives a folder, a database, the names already taken, and the name expected; the
    // time is fixed in nome, and its seconds are dropped, not rounded: 17:45:59 still stamps
    // minute 1745.
    void nome_data()
    {
        QTest::addColumn<QString>("pasta");
        QTest::addColumn<QString>("banco");
        QTest::addColumn<QStringList>("existentes");
        QTest::addColumn<QString>("esperado");
        const QString bk = QStringLiteral("/srv/backup/");
        QTest::newRow("alias") << bk << "VELTO" << QStringList() << "/srv/backup/VELTO.20240131.1745.fbk";
        QTest::newRow("sem pasta") << QString() << "VELTO" << QStringList() << "VELTO.20240131.1745.fbk";
        // a folder typed without its last separator gets one, in its own form
        QTest::newRow("pasta sem barra")
            << "/home/banca/backup" << "VELTO" << QStringList() << "/home/banca/backup/VELTO.20240131.1745.fbk";
        QTest::newRow("pasta windows sem barra")
            << QStringLiteral("C:\\Velto\\Backup") << "VELTO" << QStringList()
            << QStringLiteral("C:\\Velto\\Backup\\VELTO.20240131.1745.fbk");
        // The taken name is matched after the missing separator is added, so the suffix still
        // applies.
        QTest::newRow("pasta sem barra, mesmo minuto")
            << "/home/banca/backup" << "VELTO" << QStringList{"/home/banca/backup/VELTO.20240131.1745.fbk"}
            << "/home/banca/backup/VELTO.20240131.1745-2.fbk";
        // Only the base name of a database path is kept, without its folder or extension, and in
        // the case it was typed: "velto.fdb" gives "velto".
        QTest::newRow("caminho completo")
            << bk << "/var/lib/firebird/data/velto.fdb" << QStringList() << "/srv/backup/velto.20240131.1745.fbk";
        // Backslashes split the path too, and the folder keeps its own separators.
        QTest::newRow("caminho windows")
            << QStringLiteral("C:\\Velto\\Backup\\") << "C:\\Dados\\LOJA.FDB" << QStringList()
            << "C:\\Velto\\Backup\\LOJA.20240131.1745.fbk";
        QTest::newRow("mesmo minuto")
            << bk << "VELTO" << QStringList{"/srv/backup/VELTO.20240131.1745.fbk"}
            << "/srv/backup/VELTO.20240131.1745-2.fbk";
        // With the plain name and "-2" taken, the next free number is used: "-3".
        QTest::newRow("terceiro no minuto")
            << bk << "/dados/velto.fdb"
            << QStringList{"/srv/backup/velto.20240131.1745.fbk", "/srv/backup/velto.20240131.1745-2.fbk"}
            << "/srv/backup/velto.20240131.1745-3.fbk";
    }

    void nome()
    {
        QFETCH(QString, pasta);
        QFETCH(QString, banco);
        QFETCH(QStringList, existentes);
        QFETCH(QString, esperado);
        // The predicate answers from this set alone, so no file on disk decides the name.
        const QSet<QString> feitos(existentes.cbegin(), existentes.cend());
        const QDateTime quando(QDate(2024, 1, 31), QTime(17, 45, 59));
        QCOMPARE(BackupFbk(pasta, banco, quando, [&](const QString &n) { return feitos.contains(n); }), esperado);
    }

    void molduraDoLog()
    {
        const QDateTime inicio(QDate(2024, 1, 31), QTime(23, 59, 58, 7));
        // 23:59:58.007 plus a day and 1:02:03.004 ends at 01:02:01.011, two calendar days later.
        const QDateTime fim = inicio.addDays(1).addMSecs(3723004);   // a day, 1 h 2 min 3.004 s
        QCOMPARE(monitor::abertura("Backup", inicio),
                 (QStringList{"Backup", "31/01/2024 23:59:58.007 Início", ""}));
        // The closing repeats the start line after an empty first entry, and its Tempo line leaves
        // out the whole day: 01:02:03.004.
        QCOMPARE(monitor::fechamento(inicio, fim),
                 (QStringList{"", "31/01/2024 23:59:58.007 Início", "02/02/2024 01:02:01.011 Fim",
                              "01:02:03.004 Tempo"}));
    }
};

// No application object is created for these cases.
QTEST_APPLESS_MAIN(TestBackupFbk)
#include "tst_backupfbk.moc"
