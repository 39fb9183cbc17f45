#include "framework/weblookupflow.h"

#include "common/messages.h"
#include "framework/cursorespera.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScopeGuard>

namespace velto {

namespace {

template <typename Answer, typename LookUp>
std::optional<Answer> confirmed(LookUp lookUp)
{
    Answer answer;
    {
        cursorEspera(true);
        const auto restore = qScopeGuard([] { cursorEspera(false); });
        answer = lookUp();
    }
    QGuiApplication::clipboard()->setText(answer.clipboardText);
    if (messages().show(Messages::Icon::Question, QStringLiteral("Alterar"), answer.confirmationText(),
                        Messages::Ok | Messages::Cancel)
        != Messages::Ok)
        return std::nullopt;
    return answer;
}

} // namespace

std::optional<PostalCodeAnswer> confirmPostalCode(const QString &postalCode)
{
    return confirmed<PostalCodeAnswer>([&] { return lookUpPostalCode(postalCode); });
}

std::optional<CompanyAnswer> confirmCompany(const QString &registryNumber, CompanyCuts cuts)
{
    return confirmed<CompanyAnswer>([&] { return lookUpCompany(registryNumber, cuts); });
}

} // namespace velto
