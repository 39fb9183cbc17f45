#include "data/firebird/error.h"

#include "common/cp1252.h"
#include "data/firebird/client.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace velto::fb {

namespace {

bool anyOf(const Error &e, std::initializer_list<qint64> codes)
{
    for (qint64 c : codes)
        if (e.hasGdsCode(c))
            return true;
    return false;
}

// The characters of `text` that the database's code page has no place for, each once.
QString unstorableCharacters(QStringView text)
{
    QString out;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
        const QStringView c = text.sliced(i, n);
        if (!cp1252::canEncode(c) && !out.contains(c))
            out += c;
        i += n;
    }
    return out;
}

// A text of a statement's values as a first line shows it: its start, when it is long.
QString shownText(const QString &text)
{
    constexpr qsizetype kShown = 60;
    return text.size() > kShown ? text.left(kShown) + QStringLiteral("…") : text;
}

// The first line for a text the server could not turn into the database's characters.
QString unstorableText(const Error &, const QVariantList &values)
{
    for (const QVariant &v : values) {
        if (v.metaType().id() != QMetaType::QString)
            continue;
        const QString text = v.toString();
        const QString characters = unstorableCharacters(text);
        if (characters.isEmpty())
            continue;
        return QStringLiteral("O texto \"%1\" tem caracteres que o banco de dados não aceita: %2")
            .arg(shownText(text), characters);
    }
    return QStringLiteral("Um texto tem caracteres que o banco de dados não aceita.");
}

// The first line for a text longer than the column or parameter it went to. The server says
// how many characters fit and how many came ("-expected length 5, actual 12"), not which
// column: the text is named when the statement's values show which one it was.
QString tooLongText(const Error &e, const QVariantList &values)
{
    static const QRegularExpression lengths(QStringLiteral("expected length (\\d+), actual (\\d+)"));
    const QRegularExpressionMatch m = lengths.match(e.message());
    if (!m.hasMatch())
        return QStringLiteral("Um texto é longo demais para o seu campo no banco de dados.");
    const qsizetype fits = m.captured(1).toLongLong();
    const qsizetype came = m.captured(2).toLongLong();
    QStringList longer;   // the texts of more characters than fit
    qsizetype exact = -1;
    for (const QVariant &v : values) {
        if (v.metaType().id() != QMetaType::QString)
            continue;
        const QString text = v.toString();
        const qsizetype characters = text.toUcs4().size();   // as the server counts them
        if (characters <= fits)
            continue;
        if (characters == came && exact < 0)
            exact = longer.size();
        longer << text;
    }
    const QString room = fits == 1 ? QStringLiteral("cabe 1 caractere") : QStringLiteral("cabem %1 caracteres").arg(fits);
    if (exact >= 0 || longer.size() == 1)
        return QStringLiteral("O texto \"%1\" é longo demais para o seu campo no banco de dados: %2.")
            .arg(shownText(longer.at(exact >= 0 ? exact : 0)), room);
    return QStringLiteral("Um texto é longo demais para o seu campo no banco de dados: %1.").arg(room);
}

// The Portuguese first line of each refusal of what a statement sent, by the server's code;
// the first row whose code the failure carries gives it.
struct Explanation
{
    qint64 code;
    QString (*firstLine)(const Error &, const QVariantList &values);
};

const Explanation kExplanations[] = {
    {isc_check_constraint,
     [](const Error &, const QVariantList &) {
         return QStringLiteral("O banco de dados recusou um valor: ele não atende a uma regra da tabela.");
     }},
    {isc_transliteration_failed, unstorableText},
    {isc_string_truncation, tooLongText},
    {isc_malformed_string,
     [](const Error &, const QVariantList &) {
         return QStringLiteral("O banco de dados recusou um texto: ele tem bytes que não formam caracteres válidos.");
     }},
};

} // namespace

Error::Error(QString message, int sqlCode, QList<qint64> gdsCodes)
    : velto::Error(message)
    , m_serverMessage(std::move(message))
    , m_sqlCode(sqlCode)
    , m_gdsCodes(std::move(gdsCodes))
{
}

Error Error::fromStatus(const intptr_t *status)
{
    QList<qint64> codes;
    for (const intptr_t *p = status; *p != isc_arg_end;) {
        const intptr_t kind = *p++;
        if (kind == isc_arg_gds)
            codes.append(*p);
        if (kind == isc_arg_cstring)
            ++p;   // its length comes before the pointer
        ++p;
    }

    // formatStatus wants a status interface, not a bare vector.
    client::Status holder;
    (&holder)->setErrors(status);
    std::array<char, 4096> text{};
    client::util()->formatStatus(text.data(), unsigned(text.size() - 1), &holder);
    const int sqlCode = int(isc_sqlcode(reinterpret_cast<const ISC_STATUS *>(status)));
    (&holder)->init();
    return Error(QString::fromUtf8(text.data()).trimmed(), sqlCode, codes);
}

bool Error::isConnectionLost() const
{
    return anyOf(*this, {isc_network_error, isc_net_read_err, isc_net_write_err, isc_lost_db_connection,
                         isc_conn_lost, isc_att_shutdown, isc_shutdown});
}

bool Error::isTransient() const
{
    return anyOf(*this, {isc_update_conflict, isc_lock_timeout, isc_deadlock, isc_lock_conflict});
}

bool Error::isUniqueViolation() const
{
    return anyOf(*this, {isc_unique_key_violation, isc_no_dup});
}

Error Error::withFirstLine(const QString &line) const
{
    Error e(line + QStringLiteral("\n\n") + message(), m_sqlCode, m_gdsCodes);
    e.m_serverMessage = m_serverMessage;
    e.m_lostInTransaction = m_lostInTransaction;
    e.m_explained = m_explained;
    return e;
}

Error Error::inTransaction() const
{
    if (m_lostInTransaction)
        return *this;
    Error e = withFirstLine(QStringLiteral("A conexão com o servidor caiu durante a transação: "
                                           "o que ela fez não foi gravado."));
    e.m_lostInTransaction = true;
    return e;
}

Error Error::explained(const QVariantList &values) const
{
    if (m_explained)
        return *this;
    const auto x = std::find_if(std::begin(kExplanations), std::end(kExplanations),
                                [this](const Explanation &x) { return hasGdsCode(x.code); });
    if (x == std::end(kExplanations))
        return *this;
    Error e = withFirstLine(x->firstLine(*this, values));
    e.m_explained = true;
    return e;
}

} // namespace velto::fb
