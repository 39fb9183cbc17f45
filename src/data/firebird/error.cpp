#include "data/firebird/error.h"

#include "common/cp1252.h"
#include "data/firebird/client.h"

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

// The first line for a text the server could not turn into the database's characters.
QString unstorableText(const QVariantList &values)
{
    constexpr qsizetype kShown = 60;
    for (const QVariant &v : values) {
        if (v.metaType().id() != QMetaType::QString)
            continue;
        const QString text = v.toString();
        const QString characters = unstorableCharacters(text);
        if (characters.isEmpty())
            continue;
        const QString shown = text.size() > kShown ? text.left(kShown) + QStringLiteral("…") : text;
        return QStringLiteral("O texto \"%1\" tem caracteres que o banco de dados não aceita: %2")
            .arg(shown, characters);
    }
    return QStringLiteral("Um texto tem caracteres que o banco de dados não aceita.");
}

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
    QString first;
    if (hasGdsCode(isc_check_constraint))
        first = QStringLiteral("O banco de dados recusou um valor: ele não atende a uma regra da tabela.");
    else if (hasGdsCode(isc_transliteration_failed))
        first = unstorableText(values);
    if (first.isEmpty())
        return *this;
    Error e = withFirstLine(first);
    e.m_explained = true;
    return e;
}

} // namespace velto::fb
