/*
 * Disables a window's coded actions: every descendant whose class is exactly QAction and whose
 * code is positive goes to a rule, which either reads that code's character in the rights text or
 * denies the action outright.
 */
#include "data/sessao/permissao.h"

#include "common/actioncodes.h"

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

void AplicarPermissao(QObject *janela, const QString &permite)
{
    forEachCodedAction(janela, [&](QObject *action, int code) {
        // Code n reads character n-1, so code 3 with "SSN" reads 'N' and is denied, while code 4
        // lies past the text and stays as it is.
        if (code <= permite.size() && permite.at(code - 1) == u'N')
            codes::deny(action);
    });
}

void NegarTodas(QObject *janela)
{
    forEachCodedAction(janela, [](QObject *action, int) { codes::deny(action); });
}

} // namespace velto
