#pragma once

// The rights window's suites share one fresh database, the data module logged in to it, and
// the ways a user reaches the window: choosing a user, clicking a box, running a command.
#include "admin/tfpermissao.h"
#include "data/tdma/tdma.h"
#include "isqlclient.h"
#include "testdatabase.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QSet>
#include <QtTest>

#include <memory>

namespace velto::test {

inline QString sqlText(const QString &text)
{
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

class RightsFixture
{
protected:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TdmA> m_dm;

    // The suite's database (with `script` run on it) and the data module logged in to it.
    void startSuite(const QString &script = {})
    {
        m_db = std::make_unique<TestDatabase>();
        if (!script.isEmpty())
            m_db->isql(script);
        login();
    }

    void endSuite()
    {
        m_dm.reset();
        m_db.reset();
    }

    // The data module logged in as `user` (the administrator when empty).
    void login(const QString &user = {}, const QString &password = {})
    {
        if (!m_dm)
            m_dm = std::make_unique<TdmA>();
        m_dm->Servidor = m_db->login().server;
        m_dm->BancoDados = m_db->path();
        m_dm->Usuario = (user.isEmpty() ? m_db->login().user : user).toUpper();
        m_dm->Senha = user.isEmpty() ? m_db->login().password : password;
        m_dm->Conectar();
    }

    QString permite(const QString &user)
    {
        return selectRow(*m_db, "SELECT PERMITE FROM PERMISSAO WHERE USUARIO = " + sqlText(user)).value("PERMITE");
    }

    // "S|ASSUNTO|" and "U|ASSUNTO|NOME" for each privilege the user holds.
    QSet<QString> privileges(const QString &user)
    {
        QSet<QString> out;
        const auto rows = selectRows(*m_db, "SELECT TRIM(RDB$PRIVILEGE) P, TRIM(RDB$RELATION_NAME) R,"
                                            " COALESCE(TRIM(RDB$FIELD_NAME), '') F FROM RDB$USER_PRIVILEGES"
                                            " WHERE RDB$USER = " + sqlText(user));
        for (const auto &r : rows)
            out.insert(r.value("P") + u'|' + r.value("R") + u'|' + r.value("F"));
        return out;
    }

    void addRights(const QString &user, QChar fill = u'N')
    {
        m_dm->sqlcPrincipal.execute(QStringLiteral("INSERT INTO PERMISSAO (USUARIO, PERMITE) VALUES (:U, :P)"),
                                    {user, QString(1000, fill)});
    }

    // The window shown with `user` selected and loaded.
    std::unique_ptr<TfPermissao> open(const QString &user)
    {
        auto w = std::make_unique<TfPermissao>();
        w->show();
        select(*w, user);
        return w;
    }

    static void select(TfPermissao &w, const QString &user)
    {
        const int i = w.cbUsuario->findText(user);
        if (i < 0)
            qFatal("user %s not listed", qPrintable(user));
        w.cbUsuario->setCurrentIndex(i);
        emit w.cbUsuario->activated(i);
    }

    // A click as the user makes it: on the node's box, or on its caption.
    static void click(TfPermissao &w, QTreeWidgetItem *node, bool onBox = true)
    {
        QVERIFY(node);
        for (QTreeWidgetItem *p = node->parent(); p; p = p->parent())
            p->setExpanded(true);
        w.tvPermissao->scrollToItem(node);
        QApplication::processEvents();
        QPoint at;
        if (onBox) {
            at = w.tvPermissao->boxRect(node).center();
        } else {
            const QRect text = w.tvPermissao->visualItemRect(node);
            at = QPoint(text.right() - 4, text.center().y());
        }
        QTest::mouseClick(w.tvPermissao->viewport(), Qt::LeftButton, {}, at);
    }

    static void trigger(TfPermissao &w, const char *action)
    {
        auto *a = w.findChild<QAction *>(QLatin1StringView(action));
        QVERIFY2(a, action);
        w.updateActions();
        a->trigger();
    }
};

} // namespace velto::test
