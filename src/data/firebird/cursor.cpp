#include "data/firebird/cursor.h"

#include "data/firebird/client.h"
#include "data/firebird/connection.h"
#include "data/firebird/error.h"
#include "data/firebird/statement.h"

namespace velto::fb {

using namespace Firebird;

Cursor::Cursor(PreparedStatement statement, RowSink &sink)
    : Cursor(std::move(statement), sink, nullptr)
{
}

Cursor::Cursor(PreparedStatement statement, RowSink &sink, std::unique_ptr<Transaction> transaction)
    : m_statement(std::move(statement)), m_transaction(std::move(transaction))
{
    if (!m_transaction)
        m_transaction = std::make_unique<Transaction>(m_statement->m_connection, Transaction::Access::ReadOnly);
    m_transaction->ensureAttached();
    try {
        m_statement->ensurePrepared(*m_transaction);
        if (!m_statement->returnsRows())
            throw Error(QStringLiteral("O comando não devolve linhas para leitura em partes."));
        m_resultSet = m_statement->openResultSet(*m_transaction, sink);
    } catch (const Error &e) {
        m_transaction.reset();
        m_statement->rethrow(e);
    }
}

Cursor::~Cursor()
{
    finish(false);
}

int Cursor::fetch(RowSink &sink, int maxRows, QDeadlineTimer deadline)
{
    if (!m_resultSet)
        return 0;
    // the attachment was lost, and maybe attached again for other work: the result set is
    // of the old one, and is only let go
    try {
        m_transaction->ensureAttached();
    } catch (const Error &) {
        finish(false);
        throw;
    }
    try {
        const int n = m_statement->readRows(m_resultSet, *m_transaction, sink, maxRows, deadline, m_atEnd);
        if (m_atEnd)
            finish(true);
        return n;
    } catch (const Error &e) {
        finish(false);
        m_statement->rethrow(e);
    }
}

void Cursor::close()
{
    finish(false);
}

void Cursor::finish(bool commit)
{
    if (m_resultSet) {
        Connection &connection = m_statement->m_connection;
        client::Status st;
        // on a lost attachment nothing is said to the server: the handle is only let go
        if (!connection.isLost() && m_statement->isPrepared()) {
            m_resultSet->close(&st);
            if (st.failed())
                m_resultSet->release();
        } else {
            m_resultSet->release();
        }
        m_resultSet = nullptr;
    }
    if (!m_transaction)
        return;
    std::unique_ptr<Transaction> transaction = std::move(m_transaction);
    if (!commit || !transaction->isActive())
        return;   // the destructor rolls back: the transaction only read
    try {
        transaction->commit();
    } catch (const Error &) {
        // a read-only transaction has nothing to lose: its end is left to the destructor
    }
}

} // namespace velto::fb
