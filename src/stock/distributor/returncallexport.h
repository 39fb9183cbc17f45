#pragma once

#include "common/money.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// The settled return call ("Chamada Encalhe Baixada"): a header line, then one line of 27
// blank-padded, ";"-terminated fields per return-call item in the "Morvinta" layout with
// record type 3, so the "Morvinta" return-call reader reads the file back.
namespace velto::distributor {

// The values of one return-call item row, by the columns they come from; a field without value
// is written empty, except the three quantities, which are written 0.
struct SettledReturnCallItem
{
    std::optional<qint32> fornecedorCodigoF;
    std::optional<qint32> fornecedorCodigo;
    std::optional<qint32> ceCodigoF;
    QString codigoBarras;
    std::optional<qint32> produtoCodigoF;
    std::optional<qint32> produtoCodigo;
    QString produtoNome;
    std::optional<qint32> edicaoCodigoF;
    std::optional<qint32> edicaoCodigo;
    QString tituloCapa;
    QString edicaoCapa;
    std::optional<qint32> remessa;
    std::optional<qint32> encalhe;
    std::optional<qint32> venda;
    std::optional<Money> preco;
    std::optional<Money> desconto;
    QDate lancamento;
    QDate recolhimento;
    QString tipoRecolhimento;
    std::optional<qint32> assuntoCodigo;
    QString assuntoNome;
    std::optional<qint32> item;
    QString capa;
};

QString settledReturnCallHeader();
QString settledReturnCallLine(const SettledReturnCallItem &item);
// The whole file: header and item lines, each ended by CR LF, in Windows-1252.
QByteArray settledReturnCallFile(const QList<SettledReturnCallItem> &items);

} // namespace velto::distributor
