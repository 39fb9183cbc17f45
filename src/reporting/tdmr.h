#pragma once

#include "reporting/reportenvironment.h"
#include "reporting/reportsystem.h"

#include <QDate>

namespace velto {
class DataSet;
}

// The report module of one run: the report system with its settings, the shop's page header
// and the PDF creation. A launcher creates one into `dmR` (TdmRScope does it), sets the title,
// margins and handlers of `rvsRelatorio`, executes it, and frees it whatever happened.
class TdmR
{
public:
    TdmR();   // the run's settings: setup permission, dot-matrix rule, margins
    TdmR(const TdmR &) = delete;
    TdmR &operator=(const TdmR &) = delete;

    velto::ReportSystem rvsRelatorio;

    int iPaginaCorrente = 0;                  // page whose header was printed last
    bool VerificarImpressoraMatricial = true; // dot-matrix mode may be used
    // Label geometry, set by the label launchers.
    int MargemEsquerda = 0, MargemDireita = 0, MargemSuperior = 0, MargemInferior = 0;
    int Largura = 0, Altura = 0, Espaco = 0, Fonte = 0;

    bool ImpressoraMatricial() const;

    // The shop's header at the top of the current page, counting the page; the launcher's own
    // header continues on the next line. The date and time printed are those of the page.
    void Cabecalho(const QDate &Emissao);

    // Asks whether to e-mail or only create a PDF of the report, renders it again into
    // `Relatorio` + ".pdf" in the documents folder and sends it when asked.
    void CriarPdf(velto::ReportSystem &RvSystem, const QString &Relatorio, const QString &Codigo,
                  const QString &Nome, const QString &Email);

    // The body of a label run (no page header): every row of `rows` from the first, its NOME,
    // CODIGO, ENDERECO, BAIRRO, CEP, CIDADE and UF read as text, as one label of the geometry
    // above, in "Arial" (the dot-matrix face on such a printer) at `Fonte` points. A geometry
    // that cannot hold one label on the page is refused before anything is printed.
    void EtiquetaPrint(velto::ReportCanvas &canvas, velto::DataSet &rows);

private:
    velto::ReportEnvironment m_env;
    velto::ReportSettings m_configuracao;   // read with the shop's row, on each pass's first page
    velto::ShopIdentity m_loja;
};

// The run in progress; valid only during a launcher's run.
extern TdmR *dmR;

// Creates the run's TdmR into `dmR` and frees it (resetting `dmR`) when the scope ends.
class TdmRScope
{
public:
    TdmRScope();
    // A launcher's run: the report's title and its page-header and body handlers set. A
    // launcher that prints a working set gives it as `rows`: it is closed when the run ends,
    // whatever happened.
    TdmRScope(const QString &title, velto::ReportSystem::Handler header, velto::ReportSystem::Handler body,
              velto::DataSet *rows = nullptr);
    ~TdmRScope();
    TdmRScope(const TdmRScope &) = delete;
    TdmRScope &operator=(const TdmRScope &) = delete;
    TdmR *operator->() const { return m_run.get(); }
    TdmR &operator*() const { return *m_run; }

private:
    std::unique_ptr<TdmR> m_run;
    velto::DataSet *m_rows = nullptr;
};

namespace velto {

QString safeFileName(const QString &name);  // one plain file name, no folders

} // namespace velto
