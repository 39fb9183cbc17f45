/*
 * Text handlers for TdmA fields. The SetText handlers normalize what was typed, by upper-casing or
 * trimming it, and store it only when it is one of the allowed values. Anything else leaves the
 * field as it was, without an error, except the document handler, which throws DataError. The
 * GetText handlers turn stored values into display text, formatting documents and phones only when
 * DisplayText is set.
 */
#include "data/tdma/tdma.h"

#include "common/documents.h"
#include "common/masks.h"
#include "common/routines_text.h"
#include "data/dataset/dataerror.h"

using namespace velto;

// Text handlers: what a user types into a field passes through these, whichever grid cell,
// edit or command typed it.

void TdmA::cdsFornecedorATIVOSetText(Field &Sender, const QString &Text)
{
    // A lower-case "s" or "n" is accepted and stored in upper case.
    const QString t = Text.toUpper();
    if (t == QLatin1String("S") || t == QLatin1String("N"))
        Sender.setValue(t);
}

void TdmA::cdsHistoricoCREDITO_DEBITOSetText(Field &Sender, const QString &Text)
{
    const QString t = Text.toUpper();
    if (t == QLatin1String("C") || t == QLatin1String("D"))
        Sender.setValue(t);
}

namespace {
// Matching against this list is case-sensitive, so "sic" typed in lower case is ignored by the
// setter.
const QStringList kTiposArquivo{QStringLiteral("Morvinta"), QStringLiteral("Distrib"), QStringLiteral("SIC"),
                                QStringLiteral("Transbanca"), QStringLiteral("Nenhum")};
} // namespace

QString TdmA::cdsFornecedorTIPO_ARQUIVOGetText(const Field &Sender, bool)
{
    const QString v = Sender.value().toString();
    // A stored value outside the list reads as empty text, in both display and edit.
    return kTiposArquivo.contains(v) ? v : QString();
}

void TdmA::cdsFornecedorTIPO_ARQUIVOSetText(Field &Sender, const QString &Text)
{
    if (kTiposArquivo.contains(Text))
        Sender.setValue(Text);
}

// CPF (11 digits) or CNPJ (14 characters, letters allowed), judged by the length typed,
// punctuation included.
QString TdmA::cdsFornecedorCNPJGetText(const Field &Sender, bool DisplayText)
{
    const QString v = Sender.value().toString();
    return DisplayText ? masks::formatDocument(v) : v;
}

void TdmA::cdsFornecedorCNPJSetText(Field &Sender, const QString &Text)
{
    // The length is measured after trimming. A CPF typed with its dots and dash, such as
    // "123.456.789-09", is 14 characters long and so goes to the CNPJ check.
    const QString t = Text.trimmed().toUpper();
    switch (t.size()) {
    // An empty entry passes and stores an empty string, clearing the field.
    case 0:
        break;
    case 11:
        if (!ValidarCPF(t))
            throw DataError(QStringLiteral("CPF inválido"));
        break;
    case 14:
        if (!ValidarCNPJ(t))
            throw DataError(QStringLiteral("CNPJ inválido"));
        break;
    default:
        throw DataError(QStringLiteral("Digite 11 dígitos para CPF ou 14 para CNPJ"));
    }
    // The trimmed, upper-cased text is stored with any punctuation kept.
    Sender.setValue(t);
}

QString TdmA::cdsFornecedorFONE1GetText(const Field &Sender, bool DisplayText)
{
    const QString v = Sender.value().toString();
    return DisplayText ? masks::formatPhone(v) : v;
}

void TdmA::cdsFornecedorFONE1SetText(Field &Sender, const QString &Text)
{
    Sender.setValue(SomenteNumeros(Text));
}

// The recall kind is stored "T"/"P" and shown "Total"/"Parcial".
QString TdmA::cdsEdicaoTIPO_RECOLHIMENTOGetText(const Field &Sender, bool)
{
    const QString v = Sender.value().toString();
    if (v == QLatin1String("P"))
        return QStringLiteral("Parcial");
    if (v == QLatin1String("T"))
        return QStringLiteral("Total");
    return {};
}

void TdmA::cdsEdicaoTIPO_RECOLHIMENTOSetText(Field &Sender, const QString &Text)
{
    // The full word must match exactly, while a single letter may be in either case; "parcial"
    // fails both tests and changes nothing.
    if (Text == QLatin1String("Parcial") || Text.toUpper() == QLatin1String("P"))
        Sender.setValue(QStringLiteral("P"));
    else if (Text == QLatin1String("Total") || Text.toUpper() == QLatin1String("T"))
        Sender.setValue(QStringLiteral("T"));
}
