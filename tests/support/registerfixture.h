#pragma once

// The set-up every register window test shares: a fresh database, TdmA attached to it as
// SYSDBA with the rights applied to windows, message boxes scripted per test case and the
// control states kept in a temporary folder; plus the steps a test takes on a register
// (show it, trigger a command as the user would, fill its filters). Header-only, so only the
// window test programs pull in the window layers.

#include "data/tdma/tdma.h"
#include "framework/fields/datepicker.h"
#include "framework/sessaojanelas.h"
#include "framework/tfcadastro.h"
#include "scriptedmessages.h"
#include "testdatabase.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace velto::test {

// One register of the contract test: how its window is made, its base rights code, and what
// a new row needs besides its name to be stored (a supplier for a product...).
struct RegisterCase
{
    QString name;                                   // the test row's name
    std::function<TfCadastro *()> create;
    int base = 0;                                   // HelpContext: B; aInsert B+1 ...
    std::function<void(DataSet &)> fill;            // sets the new row's values
    bool byCode = true;                             // has SelectPesquisa and Codigo
    QString textField = QStringLiteral("NOME");     // the text column the contract changes
    bool deleteWithShift = false;                   // its rows go only while Shift is held
    bool coded = true;                              // its rows have a CODIGO the contract edits and finds
};

class RegisterFixture
{
public:
    RegisterFixture()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.filePath(QStringLiteral("config")));
        m_db = std::make_unique<TestDatabase>();
        m_dm = std::make_unique<TdmA>();
        m_dm->sqlcPrincipal.setParams(m_db->params());
        m_dm->sqlcPrincipal.attach();
        m_dm->Usuario = QStringLiteral("SYSDBA");
        sessaoJanelas().configurarPermissao = [this](QObject *w) { m_dm->ConfigurarPermissao(w); };
    }

    ~RegisterFixture()
    {
        m_messages.reset();
        sessaoJanelas() = {};
        m_dm.reset();
        m_db.reset();
    }

    TdmA &dm() { return *m_dm; }
    TestDatabase &db() { return *m_db; }

    // Fresh scripted boxes: call from init().
    ScriptedMessages &messages()
    {
        if (!m_messages)
            m_messages = std::make_unique<ScriptedMessages>();
        return *m_messages;
    }
    void resetMessages()
    {
        m_messages.reset();   // the old boxes give the facade back before the new take it
        m_messages = std::make_unique<ScriptedMessages>();
    }

    // The texts of the error boxes shown so far.
    QStringList errors() const
    {
        QStringList out;
        if (m_messages)
            for (const auto &s : m_messages->shown)
                if (s.icon == Messages::Icon::Error)
                    out << s.text;
        return out;
    }

    void exec(const QString &sql, const QVariantList &values = {}) { m_dm->sqlcPrincipal.execute(sql, values); }
    QVariant scalar(const QString &sql, const QVariantList &values = {})
    {
        const auto r = m_dm->sqlcPrincipal.query(sql, values);
        return r.rows.isEmpty() ? QVariant() : r.rows.first().first();
    }

    // Shows the window and waits until it is up.
    static bool show(TfCadastro &w)
    {
        w.show();
        const bool up = QTest::qWaitForWindowExposed(&w);
        w.updateActions();
        return up;
    }

    // Triggers a command as the user would: its enabling is brought up to date first.
    static void trigger(TfBase &w, QAction *a)
    {
        w.updateActions();
        a->trigger();
    }

    // "Todos" searched as the user searches it.
    static void searchAll(TfCadastro &w)
    {
        w.rbTodos->setChecked(true);
        trigger(w, w.aPesquisar);
    }

    // The modal register a pick opened, once it is up.
    static TfCadastro *modalRegister()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *c = qobject_cast<TfCadastro *>(w); c && c->isVisible() && c->isModal())
                return c;
        return nullptr;
    }

    // When the register a pick opens shows: lists all its rows and stands on `code` (0: leaves
    // the row it opened on), then closes it.
    static void chooseInRegister(int code)
    {
        auto *timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [timer, code] {
            TfCadastro *r = modalRegister();
            if (!r)
                return;
            timer->stop();
            timer->deleteLater();
            if (code > 0) {
                searchAll(*r);
                if (!r->dsCadastro()->locate(QStringLiteral("CODIGO"), {code}))
                    qWarning("code %d not in the register", code);
            }
            r->close();
        });
        timer->start();
    }
    static void closeRegisterWhenShown() { chooseInRegister(0); }

    // Fills every filter of the window's definition: code ranges with `from`/`to`, names and
    // texts with `text`, date pickers checked on today, drop-down lists on their first item.
    static void fillFilters(TfCadastro &w, const QString &from, const QString &to, const QString &text)
    {
        for (const SearchFilter &f : w.definition().filters) {
            for (int i = 0; i < f.names.size(); ++i) {
                switch (f.kind) {
                case SearchFilter::Kind::CodeRange:
                    w.control<QLineEdit>(f.names.at(i))->setText(i == 0 ? from : to);
                    break;
                case SearchFilter::Kind::Name:
                case SearchFilter::Kind::Text:
                    w.control<QLineEdit>(f.names.at(i))->setText(text);
                    break;
                case SearchFilter::Kind::DateRange:
                    w.control<DatePicker>(f.names.at(i))->setChecked(true);
                    break;
                case SearchFilter::Kind::Combo:
                    w.control<QComboBox>(f.names.at(i))->setCurrentIndex(0);
                    break;
                }
            }
        }
    }

    // The ID of every row the dataset holds, sorted.
    static QList<int> ids(DataSet &cds)
    {
        QList<int> out;
        const int id = cds.fieldByName(QStringLiteral("ID")).index();
        for (int i = 0; i < cds.rowCount(); ++i)
            out << cds.valueAt(i, id).toInt();
        std::sort(out.begin(), out.end());
        return out;
    }

    // The statement a search sends: `select` and `tail` (the filters' joins, then WHERE...),
    // or, when the search starts at a register, its joins written as in `led` ("JOIN PRODUTO P
    // ON P.ID + 0 = E.PRODUTO_ID") and the filters' joins right after the main table.
    static QString led(QString select, const QStringList &led, const QString &tail)
    {
        if (led.isEmpty())
            return select + tail;
        QString front;
        for (const QString &join : led) {
            const QString plain = QString(join).remove(QStringLiteral(" + 0"));
            const QString outer = QStringLiteral("LEFT ") + plain;
            select.remove((select.contains(outer) ? outer : plain) + u' ');
            front += join + u' ';
        }
        const qsizetype where = tail.indexOf(QStringLiteral("WHERE "));
        front += tail.left(where);
        qsizetype at = select.indexOf(QStringLiteral("JOIN "), select.indexOf(QStringLiteral("FROM ")));
        if (select.mid(at - 5, 5) == QStringLiteral("LEFT "))
            at -= 5;
        return select.insert(at, front) + tail.mid(where);
    }

    // The CODIGO of every row the dataset holds, in its order.
    static QList<int> codes(DataSet &cds)
    {
        QList<int> out;
        if (!cds.isActive())
            return out;
        const int codigo = cds.fieldByName(QStringLiteral("CODIGO")).index();
        for (int i = 0; i < cds.rowCount(); ++i)
            out << cds.valueAt(i, codigo).toInt();
        return out;
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TdmA> m_dm;
    std::unique_ptr<ScriptedMessages> m_messages;
};

} // namespace velto::test
