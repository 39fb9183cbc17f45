#pragma once

#include <QString>

class QWidget;

namespace velto {

// The workstation's report font: "Software\Velto\Fonte", values "Nome" and "Tamanho".
struct FonteRelatorio
{
    QString nome = QStringLiteral("Arial");
    int tamanho = 9;
};

// The stored font, "Arial" 9 where a value is missing.
FonteRelatorio fonteSalva();
// Reads the stored font into the data module and the reports.
void lerFonteRelatorio();
// The font the reports print with now.
FonteRelatorio fonteRelatorio();
// Makes `fonte` the reports' font and stores it.
void salvarFonteRelatorio(const FonteRelatorio &fonte);

// The three report options of the main window, copied where the reports read them.
void copiarOpcoesRelatorio(bool configurarImpressao, bool linhaSeparadora,
                           bool retornarJanelaAnterior);

// The platform's printer setup for the reports that follow; says so when there is no printer.
void configurarImpressora(QWidget *parent);

} // namespace velto
