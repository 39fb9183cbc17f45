// The rights window over a fresh database and real server users: the fixed tree and the
// catalogue's part, loading, toggling by mouse, applying only what changed in one transaction
// with the rights row, the presets and "Todos", the question when switching users, and names
// that must never reach a statement.
#include "rightsfixture.h"
#include "scriptedmessages.h"
#include "tills.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QtTest>

#include <memory>

using namespace velto;
using velto::test::ScriptedMessages;
using velto::test::selectRow;
using velto::test::ServerUser;
using velto::test::selectRows;
using velto::test::sqlText;
using velto::test::TestDatabase;

// Drives TfPermissao against a database prepared once for the suite and server users created per
// test, and checks the window's tree, its menus and what each action writes. Most tests open a
// window through the fixture, act on it by mouse clicks or triggered actions, and then read back
// the stored rights string and the server's privilege set through the fixture's helpers. Each test
// keeps a ScriptedMessages that records every message the window shows and supplies the answers
// set in msgs.answers, so the count of shown messages is part of each check. The rights string
// holds 1000 characters with command code n at index n-1, so code 212 is read at(211). The
// fixture's startSuite runs before every test and endSuite after all of them.
class TestTfPermissao : public QObject, protected velto::test::RightsFixture
{
    Q_OBJECT

private slots:
    // The block creates the marker table only when RDB$RELATIONS lacks it, so a database that
    // already has it does not make the suite fail. The ASSUNTO row with ID 100 and NOME 'Antes' is
    // the one columnUpdatePrivilege later updates as the user.
    void initTestCase()
    {
        // The quantity guard's marker, as the schema will have it.
        VELTO_NO_THROW(startSuite(
            "SET TERM ^;\nEXECUTE BLOCK AS BEGIN\n"
            "  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'AJUSTAR_EM_CURSO')) THEN\n"
            "    EXECUTE STATEMENT 'CREATE GLOBAL TEMPORARY TABLE AJUSTAR_EM_CURSO (TABELA VARCHAR(31), ID INTEGER)';\n"
            "END^\nSET TERM ;^\nCOMMIT;\n"
            "INSERT INTO ASSUNTO (ID, CODIGO, NOME) VALUES (100, 100, 'Antes');\nCOMMIT;\n"));
    }

    // Pairs with startSuite and runs once, after the last test.
    void cleanupTestCase() { endSuite(); }

    // The window is built directly and no user is loaded, so every menu node must start as an
    // empty box and neither Aplicar nor Cancelar may be enabled.
    void fixedTreeAndCatalogue()
    {
        ScriptedMessages msgs;
        TfPermissao w;
        QTreeWidgetItem *menu = w.tvPermissao->topLevelItem(0);
        QTreeWidgetItem *tabela = w.tvPermissao->topLevelItem(1);
        QCOMPARE(menu->text(0), QStringLiteral("Menu"));
        QCOMPARE(tabela->text(0), QStringLiteral("Tabela"));

        int count = 0;
        QSet<int> codes;
        // The iterator walks the whole tree in pre-order from menu, so stopping at tabela limits
        // the walk to the Menu subtree, and the skip leaves out the Menu root itself.
        for (QTreeWidgetItemIterator it(menu); *it && *it != tabela; ++it) {
            if (*it == menu)
                continue;
            ++count;
            codes.insert(TfPermissao::Codigo(*it));
            QCOMPARE(TfPermissao::Estado(*it), int(TfPermissao::CaixaVazia));
        }
        // Equal counts of nodes and of distinct codes mean no code appears twice, which NoMenu's
        // lookup by code relies on.
        QCOMPARE(count, 231);
        QCOMPARE(codes.size(), 231);

        const QList<std::tuple<int, QString, QString>> sample = {
            {100, "Arquivo", "Menu"},
            {170, "Configurar Impressão Bobina", "Arquivo"},
            {355, "Calcular Encalhe Venda", "Chamada Encalhe Item"},
            {790, "Venda", "Cadastro"},
            {604, "Download Capa", "Edição"},
            {523, "Rota", "Cliente"},
            {460, "Chamada Encalhe", "Relatório"},
            {940, "Sobre", "Ajuda"},
        };
        // Each sample is found by its code alone, then checked by caption and by its parent's
        // caption, so a node moved under another branch fails here.
        for (const auto &[code, caption, parent] : sample) {
            QTreeWidgetItem *n = w.NoMenu(code);
            QVERIFY2(n, qPrintable(QString::number(code)));
            QCOMPARE(n->text(0), caption);
            QCOMPARE(n->parent()->text(0), parent);
        }
        // "Cadastro" lists the sale window first, "Relatório" comes after it
        QCOMPARE(menu->child(3)->child(0)->text(0), QStringLiteral("Venda"));
        QCOMPARE(menu->child(4)->text(0), QStringLiteral("Relatório"));

        // The catalogue: the database's relations with their privileges and columns; never
        // the server's own relations nor the guard's marker.
        QStringList relations;
        for (int i = 0; i < tabela->childCount(); ++i)
            relations << tabela->child(i)->text(0);
        QVERIFY(relations.contains("ASSUNTO"));
        QVERIFY(relations.contains("PERMISSAO"));
        QVERIFY2(!relations.contains("AJUSTAR_EM_CURSO"), qPrintable(relations.join(',')));
        for (const QString &r : relations)
            QVERIFY2(!r.startsWith("RDB$") && !r.startsWith("MON$") && !r.startsWith("SEC$"), qPrintable(r));
        // Comparing with a sorted copy proves the catalogue arrives in name order, not merely that
        // it holds the right names.
        QStringList sorted = relations;
        sorted.sort();
        QCOMPARE(relations, sorted);

        // The privilege order is fixed, so child 2 of a relation is always "Alterar" and child 3
        // "Deletar" in the checks below.
        QTreeWidgetItem *assunto = tabela->child(relations.indexOf("ASSUNTO"));
        QStringList privileges;
        for (int i = 0; i < assunto->childCount(); ++i)
            privileges << assunto->child(i)->text(0);
        QCOMPARE(privileges, QStringList({"Consultar", "Inserir", "Alterar", "Deletar"}));
        // Under "Alterar" each child is a column, coded CodigoColuna and carrying its relation's
        // name; a privilege node itself carries CodigoPrivilegio.
        QTreeWidgetItem *alterar = assunto->child(2);
        QCOMPARE(alterar->child(0)->text(0), QStringLiteral("ID"));
        QCOMPARE(TfPermissao::Codigo(alterar->child(0)), int(TfPermissao::CodigoColuna));
        QCOMPARE(TfPermissao::Relacao(alterar->child(0)), QStringLiteral("ASSUNTO"));
        QCOMPARE(TfPermissao::Codigo(assunto->child(3)), int(TfPermissao::CodigoPrivilegio));
        QVERIFY(!w.aAplicar->isEnabled());
        QVERIFY(!w.aCancelar->isEnabled());
    }

    // The pop-up menu in its order.
    void popupMenu()
    {
        // Separators are written as "-" so their place among the items is part of the comparison.
        ScriptedMessages msgs;
        TfPermissao w;
        QStringList top;
        for (QAction *a : w.pmBase->actions())
            top << a->text();
        QCOMPARE(top, QStringList({"Usuário", "Permissão", "Clonar"}));
        QMenu *permissao = w.aPermissao->menu();
        QStringList items;
        for (QAction *a : permissao->actions())
            items << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(items, QStringList({"Inserir...", "Deletar...", "-", "Necessária", "Nota", "Encalhe", "Cadastro",
                                     "Relatório", "Todos"}));
        // Action 6 of the list is "Cadastro", whose submenu holds the 15 window presets.
        QCOMPARE(permissao->actions().at(6)->menu()->actions().size(), 15);
        QStringList usuario;
        for (QAction *a : w.aUsuario->menu()->actions())
            usuario << a->text();
        QCOMPARE(usuario, QStringList({"Inserir...", "Alterar Senha...", "Deletar...", "Sincronizar"}));
    }

    // SYSDBA disables both the tree and the Permissão menu; a server user without a rights row
    // gets the menu for "Inserir..." but neither the tree nor any preset until the row exists.
    void sysdbaAndUserWithoutRow()
    {
        // The test passes only by reaching the catch with the refusal text, so an exception thrown
        // earlier, by open or by the first insert, also ends here and fails on the message
        // comparison.
        try {
            ScriptedMessages msgs;
            ServerUser user(*m_db);
            auto w = open(QStringLiteral("SYSDBA"));
            w->updateActions();
            QVERIFY(!w->tvPermissao->isEnabled());
            QVERIFY(!w->aPermissao->isEnabled());

            select(*w, user.name());
            w->updateActions();
            QVERIFY(!w->tvPermissao->isEnabled());
            QVERIFY(w->aPermissao->isEnabled());
            QVERIFY(!w->aPermissaoTodos->isEnabled());
            QVERIFY(!w->findChild<QAction *>("aPermissaoVenda")->isEnabled());

            // A single Ok confirms the insert, which must store a row of 1000 'N' and enable the
            // tree for the user now shown in the combo.
            msgs.answers = {Messages::Ok};
            trigger(*w, "aPermissaoInserir");
            QCOMPARE(permite(user.name()), QString(1000, u'N'));
            QVERIFY(w->tvPermissao->isEnabled());
            QCOMPARE(w->cbUsuario->currentText(), user.name());
            w->updateActions();
            QVERIFY(w->aPermissaoTodos->isEnabled());

            // a second row for the same user is refused
            QCOMPARE(msgs.shown.size(), 1);
            // Inserting directly for a user who already has a row must throw; QFAIL is reached
            // only when nothing is thrown.
            w->InserirPermissao(user.name(), QString(1000, u'S'));
            QFAIL("a second rights row was accepted");
        } catch (const std::exception &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Permissão já cadastrada"));
        }
    }

    // One command right by its box: the caption alone changes nothing; the apply writes the
    // character.
    void toggleAndApplyCommandRight()
    {
        try {
            ScriptedMessages msgs;
            ServerUser user(*m_db);
            addRights(user.name());
            auto w = open(user.name());
            QTreeWidgetItem *node = w->NoMenu(212);

            // The false argument puts the click on the caption, as the test's comment describes;
            // the box must stay empty and Aplicar stay disabled.
            click(*w, node, false);
            QCOMPARE(TfPermissao::Estado(node), int(TfPermissao::CaixaVazia));
            QVERIFY(!w->aAplicar->isEnabled());

            click(*w, node);
            QCOMPARE(TfPermissao::Estado(node), int(TfPermissao::CaixaMarcada));
            QVERIFY(w->aAplicar->isEnabled());
            QVERIFY(w->bAplicar->isEnabled());
            // Code 212 is read at index 211, and it stays 'N' until Aplicar runs.
            QCOMPARE(permite(user.name()).at(211), u'N');   // nothing written before Aplicar

            QTest::mouseClick(w->bAplicar, Qt::LeftButton);
            const QString stored = permite(user.name());
            QCOMPARE(stored.at(211), u'S');
            // A single 'S' shows the apply wrote only the toggled box's character and left the
            // other 999 as they were.
            QCOMPARE(stored.count(u'S'), 1);
            QVERIFY(!w->aAplicar->isEnabled());
            QVERIFY(msgs.shown.isEmpty());

            // loaded again, the box shows what is stored
            select(*w, QStringLiteral("SYSDBA"));
            select(*w, user.name());
            QCOMPARE(TfPermissao::Estado(w->NoMenu(212)), int(TfPermissao::CaixaMarcada));
            QCOMPARE(TfPermissao::Estado(w->NoMenu(211)), int(TfPermissao::CaixaVazia));
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
    }

    // A column's update privilege, checked in the server's table and by the user's own update;
    // a privilege given elsewhere and not touched here survives the apply.
    void columnUpdatePrivilege()
    {
        try {
            ScriptedMessages msgs;
            ServerUser user(*m_db);
            addRights(user.name());
            auto w = open(user.name());
            // given outside the window after the load: no box of it changed, so no statement
            m_db->isql(QStringLiteral("GRANT DELETE ON GRUPO TO USER %1;\nCOMMIT;\n").arg(user.name()));

            click(*w, w->NoTabela("ASSUNTO", "Consultar"));
            QTreeWidgetItem *alterar = w->NoTabela("ASSUNTO", "Alterar");
            QTreeWidgetItem *nome = nullptr;
            // NOME is found by caption because the columns' order under "Alterar" is not checked
            // here.
            for (int i = 0; i < alterar->childCount(); ++i)
                if (alterar->child(i)->text(0) == "NOME")
                    nome = alterar->child(i);
            click(*w, nome);
            // Table and column boxes do not touch the rights string, which stays all 'N' before
            // and after the apply.
            QCOMPARE(permite(user.name()), QString(1000, u'N'));
            trigger(*w, "aAplicar");
            QVERIFY2(msgs.shown.isEmpty(), msgs.shown.isEmpty() ? "" : qPrintable(msgs.shown.first().text));

            // Entries read as privilege letter, relation and column, with an empty column for a
            // whole-relation grant; only the column update on NOME may appear, not an update on
            // all of ASSUNTO.
            const QSet<QString> held = privileges(user.name());
            QVERIFY(held.contains("U|ASSUNTO|NOME"));
            QVERIFY(held.contains("S|ASSUNTO|"));
            QVERIFY(!held.contains("U|ASSUNTO|"));
            QVERIFY(held.contains("D|GRUPO|"));
            QCOMPARE(permite(user.name()), QString(1000, u'N'));

            // The user's own statement proves the column grant works on the server: NOME can be
            // set, while CODIGO, which was not given, must be refused.
            user.isql("UPDATE ASSUNTO SET NOME = 'Depois' WHERE ID = 100;\nCOMMIT;\n");
            QCOMPARE(selectRow(*m_db, "SELECT NOME FROM ASSUNTO WHERE ID = 100").value("NOME"), QStringLiteral("Depois"));
            QString refusal;
            // If the update of CODIGO does not throw, refusal stays empty and the next check
            // fails.
            try {
                user.isql("UPDATE ASSUNTO SET CODIGO = 7 WHERE ID = 100;\nCOMMIT;\n");
            } catch (const std::runtime_error &e) {
                refusal = QString::fromUtf8(e.what());
            }
            QVERIFY2(refusal.contains("no permission"), qPrintable(refusal));

            // taken back: the box emptied and applied
            click(*w, nome);
            trigger(*w, "aAplicar");
            QVERIFY(!privileges(user.name()).contains("U|ASSUNTO|NOME"));
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
    }

    // A statement the server refuses: nothing of the apply stays, the rights row included;
    // the boxes keep their state for another try.
    void failingGrantLeavesEverythingUnchanged()
    {
        try {
            ScriptedMessages msgs;
            ServerUser user(*m_db);
            addRights(user.name());
            // The table is created before the window opens, so the catalogue lists it, and dropped
            // afterwards, so the grant on it fails at apply.
            m_dm->sqlcPrincipal.execute(QStringLiteral("CREATE TABLE TEMPORARIA (ID INTEGER)"));
            auto w = open(user.name());
            m_dm->sqlcPrincipal.execute(QStringLiteral("DROP TABLE TEMPORARIA"));

            click(*w, w->NoMenu(510));
            click(*w, w->NoTabela("ASSUNTO", "Consultar"));
            click(*w, w->NoTabela("TEMPORARIA", "Consultar"));
            trigger(*w, "aAplicar");

            // One error message naming the table, with the rights row and every privilege
            // unchanged, shows that code 510 and the select on ASSUNTO from the same apply were
            // rolled back along with the refused grant.
            QCOMPARE(msgs.shown.size(), 1);
            QCOMPARE(msgs.shown.first().icon, Messages::Icon::Error);
            QVERIFY2(msgs.shown.first().text.contains("TEMPORARIA"), qPrintable(msgs.shown.first().text));
            QCOMPARE(permite(user.name()), QString(1000, u'N'));
            QVERIFY(privileges(user.name()).isEmpty());
            QVERIFY(w->aAplicar->isEnabled());
            QCOMPARE(TfPermissao::Estado(w->NoMenu(510)), int(TfPermissao::CaixaMarcada));
            QVERIFY(w->hasPendingChanges());

            // without the refused box the same apply goes through
            click(*w, w->NoTabela("TEMPORARIA", "Consultar"));
            trigger(*w, "aAplicar");
            QCOMPARE(msgs.shown.size(), 1);
            QCOMPARE(permite(user.name()).at(509), u'S');
            QCOMPARE(privileges(user.name()), QSet<QString>({"S|ASSUNTO|"}));
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
    }

    // Another workstation writing the user's rights row while the administrator applies: the
    // apply runs again once the other commits; held past the retry budget, the administrator
    // reads in Portuguese that nothing was written, and neither the row nor the privilege
    // changed, the boxes kept for another try.
    void applyingBesideAnotherWorkstation_data()
    {
        // holdMs is how long the other transaction keeps the rights row locked, and applied is
        // whether the apply is expected to succeed within that time.
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<bool>("applied");
        QTest::newRow("commits while the apply waits") << 600 << true;
        QTest::newRow("holds past the budget") << 9000 << false;
    }

    void applyingBesideAnotherWorkstation()
    {
        QFETCH(int, holdMs);
        QFETCH(bool, applied);
        try {
            ScriptedMessages msgs;
            ServerUser user(*m_db);
            addRights(user.name());
            auto w = open(user.name());
            click(*w, w->NoMenu(510));
            click(*w, w->NoTabela("ASSUNTO", "Consultar"));

            // Setting PERMITE to itself locks the user's row without changing its value, so any
            // difference seen afterwards comes from the window's apply alone.
            velto::test::OpenTransaction other(m_db->params(),
                                               "UPDATE PERMISSAO SET PERMITE = PERMITE WHERE USUARIO = " + sqlText(user.name()),
                                               std::chrono::milliseconds(holdMs), true);
            // Holding is checked before the click so the apply certainly meets the lock.
            QVERIFY(other.holding());
            // The click returns only after the apply has finished or given up; the two hold times
            // straddle the window's retry budget.
            QTest::mouseClick(w->bAplicar, Qt::LeftButton);
            other.end();

            // Code 510 at index 509 and the select on ASSUNTO are either both written or both
            // absent, never one without the other.
            QCOMPARE(permite(user.name()).at(509), applied ? u'S' : u'N');
            QCOMPARE(privileges(user.name()), applied ? QSet<QString>({"S|ASSUNTO|"}) : QSet<QString>());
            if (applied) {
                QVERIFY(msgs.shown.isEmpty());
                QVERIFY(!w->hasPendingChanges());
            } else {
                QCOMPARE(msgs.shown.size(), 1);
                QCOMPARE(msgs.shown.first().icon, Messages::Icon::Error);
                // The message starts with the other-workstation notice and must state that nothing
                // was written.
                QVERIFY2(msgs.shown.first().text.startsWith(QStringLiteral("Outra estação")), qPrintable(msgs.shown.first().text));
                QVERIFY2(msgs.shown.first().text.contains(QStringLiteral("Nada foi gravado")), qPrintable(msgs.shown.first().text));
                QVERIFY(w->hasPendingChanges());
                QCOMPARE(TfPermissao::Estado(w->NoMenu(510)), int(TfPermissao::CaixaMarcada));
            }
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
    }

    // Everything but writing the rights rows and the guard's marker.
    void todos()
    {
        try {
            ScriptedMessages msgs;
            ServerUser user(*m_db);
            addRights(user.name());
            auto w = open(user.name());
            trigger(*w, "aPermissaoTodos");
            QVERIFY2(msgs.shown.isEmpty(), msgs.shown.isEmpty() ? "" : qPrintable(msgs.shown.first().text));

            QCOMPARE(permite(user.name()), QString(1000, u'S'));
            const QSet<QString> held = privileges(user.name());
            // The sample covers whole-relation rights on EDICAO, a column update on its VENDA
            // column, the read of PERMISSAO and an insert on MOVIMENTO.
            for (const char *p : {"S|EDICAO|", "I|EDICAO|", "U|EDICAO|", "D|EDICAO|", "U|EDICAO|VENDA",
                                  "S|PERMISSAO|", "I|MOVIMENTO|"})
                QVERIFY2(held.contains(QLatin1StringView(p)), p);
            for (const QString &h : held) {
                QVERIFY2(!h.contains("AJUSTAR_EM_CURSO"), qPrintable(h));
                // On PERMISSAO only the select may be given, so the user can read the rights rows
                // but never write them.
                QVERIFY2(!h.contains("|PERMISSAO|") || h == "S|PERMISSAO|", qPrintable(h));
            }

            // neither the guard's marker nor its procedures: the quantities stay the database's
            QString refusal;
            try {
                user.isql("INSERT INTO AJUSTAR_EM_CURSO (TABELA, ID) VALUES ('EDICAO', 1);\nCOMMIT;\n");
            } catch (const std::runtime_error &e) {
                refusal = QString::fromUtf8(e.what());
            }
            QVERIFY2(refusal.contains("no permission"), qPrintable(refusal));
            // No held entry may name anything with the marker's prefix, which covers the guard's
            // procedures as well as the table.
            for (const QString &h : held)
                QVERIFY2(!h.contains("AJUSTAR_"), qPrintable(h));
            refusal.clear();
            try {
                // The refused update of PERMISSAO confirms on the server what the held set showed.
                user.isql("UPDATE PERMISSAO SET PERMITE = 'S';\nCOMMIT;\n");
            } catch (const std::runtime_error &e) {
                refusal = QString::fromUtf8(e.what());
            }
            QVERIFY2(refusal.contains("no permission"), qPrintable(refusal));

            // loaded again: every box of a right given is ticked
            select(*w, QStringLiteral("SYSDBA"));
            select(*w, user.name());
            // After a reload, code 355 and the read of PERMISSAO are ticked while the update of
            // PERMISSAO stays empty because it was never given.
            QCOMPARE(TfPermissao::Estado(w->NoMenu(355)), int(TfPermissao::CaixaMarcada));
            QCOMPARE(TfPermissao::Estado(w->NoTabela("PERMISSAO", "Consultar")), int(TfPermissao::CaixaMarcada));
            QCOMPARE(TfPermissao::Estado(w->NoTabela("PERMISSAO", "Alterar")), int(TfPermissao::CaixaVazia));
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
    }

    // A window preset adds to what the user had and applies at once.
    void windowPreset()
    {
        try {
            ScriptedMessages msgs;
            ServerUser user(*m_db);
            // The user starts with code 940 already set at index 939 and a select on GRUPO given
            // outside the preset.
            QString before(1000, u'N');
            before[940 - 1] = u'S';
            m_dm->sqlcPrincipal.execute(QStringLiteral("INSERT INTO PERMISSAO (USUARIO, PERMITE) VALUES (:U, :P)"),
                                        {user.name(), before});
            m_db->isql(QStringLiteral("GRANT SELECT ON GRUPO TO USER %1;\nCOMMIT;\n").arg(user.name()));
            auto w = open(user.name());
            // The preset applies at once; three 'S' characters mean 940 was kept and the preset
            // added exactly 500 and 790.
            trigger(*w, "aPermissaoVenda");
            QVERIFY2(msgs.shown.isEmpty(), msgs.shown.isEmpty() ? "" : qPrintable(msgs.shown.first().text));

            const QString stored = permite(user.name());
            QCOMPARE(stored.count(u'S'), 3);
            for (int code : {500, 790, 940})
                QCOMPARE(stored.at(code - 1), u'S');
            // The select on GRUPO survives beside the four privileges the preset adds, so a preset
            // only adds and takes nothing away.
            QCOMPARE(privileges(user.name()),
                     QSet<QString>({"S|CLIENTE|", "S|EDICAO|", "I|MOVIMENTO|", "S|PRODUTO|", "S|GRUPO|"}));
            QVERIFY(!w->aAplicar->isEnabled());
            // After the preset the tree's current item is a "Consultar" node.
            QCOMPARE(w->tvPermissao->currentItem()->text(0), QStringLiteral("Consultar"));
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
    }

    // Switching users with changes pending: Cancel keeps everything of the previous user,
    // his name included; No drops the changes.
    void switchingUsersAsks()
    {
        try {
            ScriptedMessages msgs;
            ServerUser first(*m_db);
            ServerUser second(*m_db);
            addRights(first.name());
            // The second user's row is all 'S', so any box read after loading that user reflects
            // the stored row.
            addRights(second.name(), u'S');
            auto w = open(first.name());
            click(*w, w->NoMenu(110));

            // Cancel keeps the first user in both the combo and the loaded user, with the pending
            // tick still in place.
            msgs.answers = {Messages::Cancel};
            select(*w, second.name());
            QCOMPARE(msgs.shown.size(), 1);
            QCOMPARE(msgs.shown.first().text, QStringLiteral("Aplicar?"));
            QCOMPARE(w->cbUsuario->currentText(), first.name());
            QCOMPARE(w->UsuarioCarregado(), first.name());
            QCOMPARE(TfPermissao::Estado(w->NoMenu(110)), int(TfPermissao::CaixaMarcada));

            // No loads the second user; code 110 is ticked because that user's row is all 'S',
            // while the first user's dropped change leaves their row all 'N'.
            msgs.answers = {Messages::No};
            select(*w, second.name());
            QCOMPARE(w->UsuarioCarregado(), second.name());
            QCOMPARE(TfPermissao::Estado(w->NoMenu(110)), int(TfPermissao::CaixaMarcada));
            QCOMPARE(permite(first.name()), QString(1000, u'N'));

            // Yes applies the previous user's changes before loading the next one
            click(*w, w->NoMenu(110));
            msgs.answers = {Messages::Yes};
            select(*w, first.name());
            QCOMPARE(permite(second.name()).at(109), u'N');
            QCOMPARE(w->UsuarioCarregado(), first.name());

            // Cancelar takes the pending change back without asking
            click(*w, w->NoMenu(190));
            // Cancelar reverts the tick and asks nothing, so the three messages are the three
            // switching questions.
            trigger(*w, "aCancelar");
            QCOMPARE(TfPermissao::Estado(w->NoMenu(190)), int(TfPermissao::CaixaVazia));
            QVERIFY(!w->hasPendingChanges());
            QCOMPARE(msgs.shown.size(), 3);
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
    }

    // "Deletar..." of the rights row takes the user's privileges with it.
    void deleteRightsRow()
    {
        try {
            ScriptedMessages msgs;
            ServerUser user(*m_db);
            addRights(user.name(), u'S');
            // The table and column grants are made before opening, so the deletion must revoke
            // privileges the window never set itself.
            m_db->isql(QStringLiteral("GRANT SELECT, UPDATE ON ASSUNTO TO USER %1;\n"
                                      "GRANT UPDATE (NOME) ON GRUPO TO USER %1;\nCOMMIT;\n")
                           .arg(user.name()));
            auto w = open(user.name());
            QVERIFY(w->tvPermissao->isEnabled());

            // Cancel at the confirmation leaves the row as it was, all 'S'.
            msgs.answers = {Messages::Cancel};
            trigger(*w, "aPermissaoDeletar");
            QCOMPARE(permite(user.name()), QString(1000, u'S'));

            msgs.answers = {Messages::Ok};
            trigger(*w, "aPermissaoDeletar");
            QCOMPARE(msgs.shown.size(), 2);
            // The second confirmation names the user and asks about deleting the rights.
            QCOMPARE(msgs.shown.last().text, "Usuário: " + user.name() + "\n\nDeletar permissão?");
            QVERIFY(selectRow(*m_db, "SELECT PERMITE FROM PERMISSAO WHERE USUARIO = " + sqlText(user.name())).isEmpty());
            QVERIFY(privileges(user.name()).isEmpty());
            // With the row gone the tree is disabled again, while the user stays selected in the
            // combo.
            QVERIFY(!w->tvPermissao->isEnabled());
            QCOMPARE(w->cbUsuario->currentText(), user.name());
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
    }

    // Closing with changes pending asks; Cancel keeps the window and its changes.
    void closingAsks()
    {
        try {
            ScriptedMessages msgs;
            ServerUser user(*m_db);
            addRights(user.name());
            auto w = open(user.name());
            click(*w, w->NoMenu(180));
            msgs.answers = {Messages::Cancel};
            // With Cancel, close returns false and the window stays open with its changes; with
            // Yes it applies and closes, writing code 180 at index 179.
            QVERIFY(!w->close());
            QVERIFY(w->isVisible());
            QVERIFY(w->hasPendingChanges());
            msgs.answers = {Messages::Yes};
            QVERIFY(w->close());
            QCOMPARE(permite(user.name()).at(179), u'S');
            QCOMPARE(msgs.shown.size(), 2);
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
    }

    // A name that is not a plain user name never reaches a GRANT, even when it has a row.
    void quotedUserNameRefused()
    {
        try {
            ScriptedMessages msgs;
            ServerUser victim(*m_db);
            // The double quote and the trailing double dash would make the name, placed unchanged
            // in a GRANT, also name the other user; the window must refuse it before any statement
            // runs.
            const QString name = QStringLiteral("X\" TO USER %1 --").arg(victim.name());
            addRights(name);
            // The window is built by hand and the name put into the combo directly, because the
            // name is not a server user and only has a rights row.
            auto w = std::make_unique<TfPermissao>();
            w->show();
            w->cbUsuario->addItem(name);
            select(*w, name);
            QCOMPARE(w->UsuarioCarregado(), name);
            click(*w, w->NoTabela("ASSUNTO", "Consultar"));
            click(*w, w->NoMenu(100));
            trigger(*w, "aAplicar");

            // A single message refusing the name, with no privileges for either name and the
            // rights row still all 'N', shows that the menu code 100 in the same apply was not
            // written either.
            QCOMPARE(msgs.shown.size(), 1);
            QVERIFY2(msgs.shown.first().text.startsWith("Nome de usuário inválido"), qPrintable(msgs.shown.first().text));
            QVERIFY(privileges(victim.name()).isEmpty());
            QVERIFY(privileges(name).isEmpty());
            QCOMPARE(permite(name), QString(1000, u'N'));
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
    }
};

// QTEST_MAIN creates the application object the widgets need and runs each private slot in
// declaration order.
QTEST_MAIN(TestTfPermissao)
#include "tst_tfpermissao.moc"
