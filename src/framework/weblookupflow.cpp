/*
 * Both lookups share one template. The number is normalized first, then the lookup runs behind a
 * progress window, the answer's clipboard text is copied, and an Ok/Cancel box shows its
 * confirmation text. A cancel at either step gives nullopt, and otherwise the answer goes back to
 * the caller.
 */
#include "framework/weblookupflow.h"

#include "common/messages.h"
#include "framework/workwithprogress.h"

#include <QClipboard>
#include <QGuiApplication>

namespace velto {

namespace {

template <typename Answer, typename LookUp>
std::optional<Answer> confirmed(QWidget *parent, const QString &caption, const QString &asking, LookUp lookUp)
{
    std::optional<Answer> answer;
    const ProgressWindow window{QStringLiteral("webLookupProgress"), caption, asking, 0};
    // runWithProgress returns true only after lookUp has run to its end, so answer is set whenever
    // execution gets past here. A thrown failure passes straight through, before the clipboard is
    // touched.
    if (!runWithProgress(parent, window, [&](WorkProgress &progress) { answer = lookUp(&progress.cancelFlag()); }))
        return std::nullopt;
    // The clipboard keeps this text even when the user then refuses the box.
    QGuiApplication::clipboard()->setText(answer->clipboardText);
    if (messages().show(Messages::Icon::Question, QStringLiteral("Alterar"), answer->confirmationText(),
                        Messages::Ok | Messages::Cancel)
        != Messages::Ok)
        return std::nullopt;
    return answer;
}

} // namespace

std::optional<PostalCodeAnswer> confirmPostalCode(const QString &postalCode, QWidget *parent)
{
    const QString digits = postalCodeDigits(postalCode);   // refused before any window comes up
    return confirmed<PostalCodeAnswer>(parent, QStringLiteral("Pesquisa CEP"),
                                       QStringLiteral("Consultando o CEP %1...").arg(digits),
                                       [&](const std::atomic_bool *cancel) { return lookUpPostalCode(digits, cancel); });
}

std::optional<CompanyAnswer> confirmCompany(const QString &registryNumber, CompanyCuts cuts, QWidget *parent)
{
    // The lambda captures number by reference, which is safe because confirmed returns before this
    // local goes out of scope.
    const QString number = companyNumber(registryNumber);
    return confirmed<CompanyAnswer>(parent, QStringLiteral("Pesquisar CNPJ"),
                                    QStringLiteral("Consultando o CNPJ %1...").arg(number),
                                    [&](const std::atomic_bool *cancel) { return lookUpCompany(number, cuts, cancel); });
}

} // namespace velto
