/*
 * Sends the mass e-mail over every row of the register's dataset, one message each, with the
 * PersonTable's greeting leading every body.
 */
#include "registers/personregister.h"

#include "data/tdma/tdma.h"
#include "framework/cursorespera.h"
#include "registers/massemail.h"

#include <QScopeGuard>

using namespace velto;

// One message per listed row (the last search's rows, unapplied changes included), so no
// recipient sees another's address.
void PersonRegister::aEnviarEmailExecute()
{
    DataSet *cds = dsCadastro();
    if (!cds || !cds->isActive())
        return;
    std::optional<MassEmail> run = MassEmail::ask();
    if (!run)
        return;
    const QString corpo = run->text(m_person.greeting);

    cds->checkBrowseMode();
    cursorEspera(true);
    // The guard re-enables the controls and resets the wait cursor on every exit, including a
    // throw.
    cds->disableControls();
    const auto restore = qScopeGuard([cds] {
        cds->enableControls();
        cursorEspera(false);
    });
    // The fields are looked up once; their values follow the current row as the loop moves.
    const Field &email = cds->fieldByName(QStringLiteral("EMAIL"));
    const Field &codigo = cds->fieldByName(QStringLiteral("CODIGO"));
    const Field &nome = cds->fieldByName(QStringLiteral("NOME"));
    for (cds->first(); !cds->eof(); cds->next()) {
        // A blank or whitespace-only EMAIL logs the row's code and name instead of sending.
        const QString endereco = email.asString().trimmed();
        if (endereco.isEmpty())
            run->noAddress(codigo.asString(), nome.asString());
        else
            run->send(endereco, corpo);
    }
    run->showResult();
}
