#include "data/cadastro/exportacao.h"

#include "common/cp1252.h"
#include "common/routines_text.h"
#include "data/dataset/dataerror.h"
#include "data/dataset/datapacket.h"
#include "data/dataset/dataset.h"
#include "data/dataset/fieldtext.h"

#include <QSaveFile>

namespace velto {

namespace {
// Money keeps every decimal it has (two at least), so a re-import gives the same amount.
const QString FormatoDecimal = QStringLiteral("0.00##");

QString valorFixo(const Field &f)
{
    switch (f.type()) {
    case FieldType::String:
    case FieldType::FixedChar:
        return CompletarDireita(f.editText(), f.size());
    case FieldType::Memo:
        // one line per row: a line break inside the text would start a new record
        return f.editText().replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\r'), QLatin1Char(' '))
            .replace(QLatin1Char('\n'), QLatin1Char(' '));
    case FieldType::Boolean:
        return f.editText();
    case FieldType::Integer:
    case FieldType::LargeInt:
        return CompletarEsquerda(f.isNull() ? QString() : QString::number(f.asInteger()), 10);
    case FieldType::Date:
        return CompletarDireita(f.isNull() ? QString() : formatFieldValue(f.value(), FieldType::Date, QString()), 10);
    case FieldType::Time:
        return CompletarDireita(f.isNull() ? QString() : formatFieldValue(f.value(), FieldType::Time, QString()), 8);
    case FieldType::DateTime:
        return CompletarDireita(f.isNull() ? QString() : formatFieldValue(f.value(), FieldType::DateTime, QString()), 19);
    case FieldType::Float:
    case FieldType::Money: {
        const QVariant v = f.value();
        return CompletarEsquerda(v.isNull() ? QStringLiteral("0,00") : formatFieldValue(v, f.type(), FormatoDecimal), 20);
    }
    }
    return {};
}

void gravarTexto(const QString &arquivo, const QStringList &linhas)
{
    QByteArray bytes;
    for (const QString &linha : linhas)
        bytes += cp1252::encode(linha) + "\r\n";
    QSaveFile file(arquivo);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw DataError(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(arquivo, file.errorString()));
}
} // namespace

QStringList linhasCadastro(const DataSet &dataSet, QChar separador)
{
    QStringList linhas;
    if (dataSet.isEmpty())
        return linhas;
    QString cabecalho;
    for (int i = 0; i < dataSet.fieldCount(); ++i)
        cabecalho += dataSet.field(i).displayLabel() + separador;
    linhas << cabecalho;
    for (int pos = 0; pos < dataSet.rowCount(); ++pos) {
        if (dataSet.rowAt(pos) == NoBookmark)
            continue;   // a row not posted is not data yet
        const DataSet::RowReader leitor(dataSet, pos);
        QString linha;
        for (int i = 0; i < dataSet.fieldCount(); ++i)
            linha += valorFixo(dataSet.field(i)) + separador;
        if (!linha.isEmpty())
            linhas << linha;
    }
    return linhas;
}

void exportarCadastro(DataSet &dataSet, const QString &arquivo, FormatoCadastro formato)
{
    dataSet.checkBrowseMode();
    switch (formato) {
    case FormatoCadastro::CadastroCsv:
        gravarTexto(arquivo, linhasCadastro(dataSet, QLatin1Char(';')));
        break;
    case FormatoCadastro::CadastroTxt:
        gravarTexto(arquivo, linhasCadastro(dataSet, QLatin1Char(' ')));
        break;
    case FormatoCadastro::CadastroXml:
        saveDataPacketXml(dataSet, arquivo);
        break;
    case FormatoCadastro::CadastroCds:
        saveDataPacketBinary(dataSet, arquivo);
        break;
    }
}

} // namespace velto
