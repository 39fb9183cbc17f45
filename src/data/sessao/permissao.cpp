#include "data/sessao/permissao.h"

#include "common/actioncodes.h"
#include "data/firebird/connection.h"

#include <QObject>

#include <cstring>

namespace velto {

namespace {

// Only plain actions: a subclass (a widget action) is not governed by a code.
template <typename F>
void forEachCodedAction(QObject *janela, F f)
{
    const QList<QObject *> children = janela->findChildren<QObject *>();
    for (QObject *o : children) {
        if (std::strcmp(o->metaObject()->className(), "QAction") != 0)
            continue;
        const int code = codes::tag(o);
        if (code > 0)
            f(o, code);
    }
}

} // namespace

QString LerPermissao(fb::Connection &conexao, const QString &usuario)
{
    return conexao
        .query(QStringLiteral("SELECT PERMITE FROM PERMISSAO WHERE USUARIO = :USUARIO"), {usuario})
        .value(QStringLiteral("PERMITE"))
        .toString();
}

void AplicarPermissao(QObject *janela, const QString &permite)
{
    forEachCodedAction(janela, [&](QObject *action, int code) {
        if (code <= permite.size() && permite.at(code - 1) == u'N')
            codes::deny(action);
    });
}

void NegarTodas(QObject *janela)
{
    forEachCodedAction(janela, [](QObject *action, int) { codes::deny(action); });
}

void ConfigurarPermissao(QObject *janela, fb::Connection &conexao, const QString &usuario)
{
    if (usuario == u"SYSDBA")
        return;
    QString permite;
    try {
        permite = LerPermissao(conexao, usuario);
    } catch (...) {
        NegarTodas(janela);
        throw;
    }
    AplicarPermissao(janela, permite);
}

} // namespace velto
