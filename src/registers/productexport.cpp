/*
 * Builds and saves the invoice product list from the editions' data set. offerProductExport adds a
 * file type to a save dialog, and exportProductsForInvoices later reads that dialog's result,
 * chosen file and filter. Before any file is opened, writeProductExport builds the whole text
 * through productExportText. productExportText walks the data set's cursor with its controls
 * disabled until the walk ends.
 */
#include "registers/productexport.h"

#include "common/error.h"
#include "common/routines_text.h"
#include "data/dataset/dataset.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>

namespace velto {

namespace {
// The EAN of an edition barcode: the digits of its first 13 characters (the product's
// EAN-13 before the issue add-on), when they are 8, 12 or 13.
QString eanOf(const QString &barcode)
{
    // For barcode "789123456789000012" only "7891234567890" reaches SomenteNumeros. A result of
    // any other length, such as 10, gives an empty EAN.
    const QString digits = SomenteNumeros(barcode.left(13));
    return digits.size() == 8 || digits.size() == 12 || digits.size() == 13 ? digits : QString();
}

QString priceOf(const Field &preco)
{
    // Any comma in the formatted amount becomes a dot, so a decimal comma as in "12,5000" is
    // written "12.5000".
    return preco.asMoney().format(u"0.0000").replace(u',', u'.');
}
} // namespace

QByteArray productExportText(DataSet &editions)
{
    editions.checkBrowseMode();   // a row being typed is listed as the user sees it
    // The count is taken before the walk, so the header's number is the count of rows listed below
    // it.
    QString text = QStringLiteral("PRODUTO|%1|\r\n").arg(editions.recordCount());
    // The fields are looked up once, outside the loop. Their values are read inside it and follow
    // the cursor as it moves.
    const Field &codigo = editions.fieldByName(QStringLiteral("CODIGO"));
    const Field &nome = editions.fieldByName(QStringLiteral("PRODUTO_NOME"));
    const Field &barras = editions.fieldByName(QStringLiteral("CODIGO_BARRAS"));
    const Field &preco = editions.fieldByName(QStringLiteral("PRECO"));
    editions.disableControls();
    // The guard re-enables controls on every exit, including an exception thrown while the rows
    // are read.
    const auto restore = qScopeGuard([&] { editions.enableControls(); });
    for (editions.first(); !editions.eof(); editions.next()) {
        const QString ean = eanOf(barras.asString());
        const QString price = priceOf(preco);
        text += QStringLiteral("A|1.02|\r\n");
        // %3 (the EAN) and %4 (the price) each fill two places in the line. The name is passed
        // through RemoverAcentos first.
        text += QStringLiteral("I|%1|%2|%3||||UN|%4|%3|UN|%4|1.0000|\r\n")
                    .arg(codigo.asString(), RemoverAcentos(nome.asString()), ean, price);
        text += QStringLiteral("M|0|1|\r\n");
        text += QStringLiteral("N|41|0|||||||\r\n");
    }
    // every character is printable ASCII by now
    return text.toLatin1();
}

void writeProductExport(DataSet &editions, const QString &arquivo)
{
    // The text is built before the file is opened, so a failure while building it leaves the
    // target untouched.
    const QByteArray bytes = productExportText(editions);
    QSaveFile file(arquivo);
    // A short write also counts as failure. Without a successful commit, whatever already exists
    // at arquivo is left as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Error(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(arquivo, file.errorString()));
}

void offerProductExport(QFileDialog &sdCadastro)
{
    QStringList filters = sdCadastro.nameFilters();
    // Checked first, so repeated calls add the filter only once.
    if (!filters.contains(ProductExportFilter))
        sdCadastro.setNameFilters(filters << ProductExportFilter);
}

void exportProductsForInvoices(const QFileDialog &sdCadastro, DataSet &editions)
{
    // On any other outcome nothing is written beyond the common export: a cancelled dialog,
    // another file type, or no rows to list.
    if (sdCadastro.result() != QDialog::Accepted || sdCadastro.selectedFiles().isEmpty()
        || sdCadastro.selectedNameFilter() != ProductExportFilter || !editions.isActive() || editions.isEmpty())
        return;
    QString arquivo = sdCadastro.selectedFiles().first();
    // A choice of "notas" is saved as "notas.txt", while "notas.csv" is kept as chosen.
    if (QFileInfo(arquivo).suffix().isEmpty())
        arquivo += QStringLiteral(".txt");
    writeProductExport(editions, arquivo);
}

} // namespace velto
