#include "common/weblookups.h"

#include "common/abort.h"
#include "common/error.h"
#include "common/network_settings.h"
#include "common/routines_text.h"
#include "common/web.h"

#include <QJsonObject>
#include <QUrl>

namespace velto {

namespace {

const QString Crlf = QStringLiteral("\r\n");

// The service's base address with the path, the value percent-encoded into it.
QString serviceUrl(QString base, const QString &path, const QString &value)
{
    while (base.endsWith(u'/'))
        base.chop(1);
    return base + path.arg(QString::fromLatin1(QUrl::toPercentEncoding(value)));
}

// The service's answer when it is a JSON object; anything else fails with `notFound` and
// the reason, an empty object (nothing found) with `notFound` alone; a cancelled request
// aborts in silence.
JsonReply answerOf(const QString &url, const QString &notFound, const std::atomic_bool *cancel)
{
    JsonReply reply = requestJson(url, cancel);
    if (reply.outcome == JsonReply::Outcome::Cancelled)
        throw Abort();
    if (reply.outcome != JsonReply::Outcome::Ok)
        throw Error(notFound + u'\n' + reply.failureText());
    if (!reply.document.isObject())
        throw Error(notFound + u'\n' + QStringLiteral("A resposta do serviço não está no formato esperado."));
    if (reply.document.object().isEmpty())
        throw Error(notFound);
    return reply;
}

// A member as text; numbers written as they read, anything else (missing included) empty.
QString member(const QJsonObject &object, const QString &name)
{
    const QJsonValue value = object.value(name);
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 15);
    return {};
}

// The answer laid out with an indent of 4, its members in the service's order, stripped of
// the JSON punctuation.
QString clipboardText(const JsonReply &reply, bool unescapeSlashes, QStringView removed)
{
    QString text = indentJson(reply.text.trimmed());
    if (unescapeSlashes)
        text.replace(QStringLiteral("\\/"), QStringLiteral("/"));
    text.removeIf([removed](QChar c) { return removed.contains(c); });
    return text;
}

// Without line breaks and control characters, trimmed, then cut to `width` (0: not cut);
// the seller's copy cuts before trimming.
QString fitted(QString text, int width, bool cutFirst = false)
{
    text.removeIf([](QChar c) {
        const QChar::Category kind = c.category();
        return kind == QChar::Other_Control || kind == QChar::Separator_Line || kind == QChar::Separator_Paragraph;
    });
    if (width <= 0)
        return trimControl(text);
    return cutFirst ? trimControl(text.left(width)) : trimControl(text).left(width);
}

// The widths of the columns the values fill.
constexpr int StateWidth = 2;
constexpr int PostalCodeWidth = 8;

} // namespace

QString PostalCodeAnswer::confirmationText() const
{
    return QStringLiteral("Logradouro: ") + street + Crlf + QStringLiteral("Bairro: ") + district + Crlf
           + QStringLiteral("Cidade: ") + city + Crlf + QStringLiteral("UF: ") + state;
}

QString CompanyAnswer::confirmationText() const
{
    return QStringLiteral("Razão Social: ") + name + Crlf + QStringLiteral("Nome Fantasia: ") + tradeName + Crlf
           + QStringLiteral("Logradouro: ") + street + Crlf + QStringLiteral("Número: ") + number + Crlf
           + QStringLiteral("Complemento: ") + complement + Crlf + QStringLiteral("Bairro: ") + district + Crlf
           + QStringLiteral("Cidade: ") + city + Crlf + QStringLiteral("UF: ") + state + Crlf
           + QStringLiteral("CEP: ") + postalCode
           + QStringLiteral("\n\nOutras Informações Colar no Bloco de Notas\nAbrir Bloco de Notas e Ctrl V");
}

QString postalCodeDigits(const QString &postalCode)
{
    const QString digits = SomenteNumeros(postalCode);
    if (digits.size() != 8)
        throw Error(QStringLiteral("Informar CEP com 8 dígitos"));
    return digits;
}

QString companyNumber(const QString &registryNumber)
{
    const QString number = trimControl(registryNumber);
    if (number.size() != 14)
        throw Error(QStringLiteral("Informar CNPJ com 14 dígitos"));
    return number;
}

PostalCodeAnswer lookUpPostalCode(const QString &postalCode, const std::atomic_bool *cancel)
{
    const QString digits = postalCodeDigits(postalCode);
    const QString notFound = QStringLiteral("Não encontrou CEP: ") + digits;
    const JsonReply reply = answerOf(serviceUrl(networkSettings().postalCodeUrl, QStringLiteral("/ws/%1/json"), digits),
                                     notFound, cancel);
    const QJsonObject answer = reply.document.object();
    // The service marks an unknown code with an "erro" member; a value merely containing
    // the word (a city called "Cerro Corá") is an answer like any other.
    const QJsonValue error = answer.value(QStringLiteral("erro"));
    if (!error.isUndefined() && !error.isNull() && error != QJsonValue(false)
        && error != QJsonValue(QStringLiteral("false")))
        throw Error(notFound);

    PostalCodeAnswer a;
    a.street = fitted(member(answer, QStringLiteral("logradouro")), 40);
    a.district = fitted(member(answer, QStringLiteral("bairro")), 20);
    a.city = fitted(member(answer, QStringLiteral("localidade")), 30);
    a.state = fitted(member(answer, QStringLiteral("uf")), StateWidth);
    a.clipboardText = clipboardText(reply, false, u"\",{}");
    return a;
}

CompanyAnswer lookUpCompany(const QString &registryNumber, CompanyCuts cuts, const std::atomic_bool *cancel)
{
    const QString number = companyNumber(registryNumber);
    const QString notFound = QStringLiteral("Não encontrou CNPJ: ") + number;
    const JsonReply reply = answerOf(
        serviceUrl(networkSettings().companyRegistryUrl, QStringLiteral("/v1/cnpj/%1"), number), notFound, cancel);
    const QJsonObject answer = reply.document.object();
    if (member(answer, QStringLiteral("status")).compare(QLatin1String("ERROR"), Qt::CaseInsensitive) == 0) {
        const QString reason = trimControl(member(answer, QStringLiteral("message")));
        throw Error(reason.isEmpty() ? notFound : notFound + u'\n' + reason);
    }

    const bool seller = cuts == CompanyCuts::Seller;
    const auto read = [&](const char *name, int width) {
        return fitted(member(answer, QString::fromLatin1(name)), width, seller);
    };
    CompanyAnswer a;
    a.name = read("nome", cuts == CompanyCuts::Settings ? 0 : 30);
    a.tradeName = read("fantasia", seller ? 30 : 0);
    a.street = read("logradouro", 40);
    a.number = read("numero", 5);
    a.complement = read("complemento", cuts == CompanyCuts::Register ? 0 : 30);
    a.district = read("bairro", 20);
    a.city = read("municipio", 30);
    a.state = read("uf", StateWidth);
    a.postalCode = SomenteNumeros(member(answer, QStringLiteral("cep"))).left(PostalCodeWidth);
    a.clipboardText = clipboardText(reply, true, u"\",{}[]");
    return a;
}

} // namespace velto
