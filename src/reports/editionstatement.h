#pragma once

#include "common/money.h"

#include <QString>

namespace velto {

class DataSet;
class ReportCanvas;

// The edition statement ("Extrato Edição"): one edition's product and edition, then the
// invoice items that delivered it, the movements that carried it (with a customer or
// without) and the return-call items that settled it, each list with its count and totals.
// Each list is read into dmA's cdsRelatorio when its turn comes on the page.
class EditionStatement
{
public:
    // Takes the edition of the current row of `edicao` (ID, CODIGO, CODIGOF, TITULO_CAPA,
    // EDICAO_CAPA, PRECO, PRODUTO_CODIGO, PRODUTO_CODIGOF, PRODUTO_NOME).
    explicit EditionStatement(const DataSet &edicao);

    void printHeader(ReportCanvas &canvas);
    void print(ReportCanvas &canvas);

    struct Section;

private:
    bool open(const Section &section);
    void printSection(ReportCanvas &canvas, const Section &section);

    qint64 m_id = 0;
    QString m_produtoCodigo, m_produtoCodigof, m_produtoNome;
    QString m_codigo, m_codigof, m_tituloCapa, m_edicaoCapa;
    Money m_preco;
};

// The statement of the current row of dmA's cdsEdicao, through the report engine (its setup
// window when that option is on, the preview, the printer and the files); cdsRelatorio is
// closed afterwards, whatever happened. "Não selecionou edição" without a current edition.
void showEditionStatement();

} // namespace velto
