/*
 * chooseCover lets the user pick a JPEG for the current edition and checks that it decodes. It
 * then works out the cover name, copies the file into the covers folder unless it already is that
 * file, and writes the name into CAPA. copyInto writes through QSaveFile, so a failed copy leaves
 * an existing cover untouched. Every refusal throws Error or returns before the dataset is
 * changed.
 */
#include "common/error.h"
#include "common/messages.h"
#include "data/dataset/dataset.h"
#include "registers/covers/covercommands.h"
#include "registers/covers/coverstore.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>

namespace velto {

namespace {
// The picked file's name less the first occurrence of its extension (any case), so
// "Revista 12.JPG" gives "Revista 12".
QString nameOf(const QFileInfo &file)
{
    QString name = file.fileName();
    const QString extension = QLatin1Char('.') + file.suffix();
    // A file without a suffix keeps its whole name. QFileInfo's suffix is the text after the last
    // dot, so "a.jpg.jpg" loses its first ".jpg" and gives "a.jpg".
    if (!file.suffix().isEmpty())
        name.remove(name.indexOf(extension, 0, Qt::CaseInsensitive), extension.size());
    return name;
}

bool samePath(const QString &a, const QString &b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist, so a missing path never counts as
    // the same, not even as itself.
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

void copyInto(const QString &source, const QString &target)
{
    QFile in(source);
    // QSaveFile writes to a temporary file and replaces target only on commit(). A throw before
    // commit discards what was written.
    QSaveFile out(target);
    const auto failed = [&](const QString &why) {
        return Error(QStringLiteral("Não foi possível copiar a capa para %1: %2").arg(target, why));
    };
    if (!in.open(QIODevice::ReadOnly))
        throw failed(in.errorString());
    if (!out.open(QIODevice::WriteOnly))
        throw failed(out.errorString());
    while (!in.atEnd()) {
        const QByteArray block = in.read(1 << 16);
        // An empty read with no error is treated as the end of the file. An empty read with an
        // error stops the copy.
        if (block.isEmpty() && in.error() != QFile::NoError)
            throw failed(in.errorString());
        if (out.write(block) != block.size())
            throw failed(out.errorString());
    }
    if (!out.commit())
        throw failed(out.errorString());
}
} // namespace

void chooseCover(QWidget *parent, DataSet &editions)
{
    // Without an active dataset or a current row there is no edition to give a cover to.
    if (!editions.isActive() || editions.recNo() < 0)
        return;
    const QString folder = covers::existingFolder();
    Field &capa = editions.fieldByName(QStringLiteral("CAPA"));
    // current is covers::fileName of the stored CAPA. It is empty when the edition has none, and
    // in that case no file is preselected.
    const QString current = covers::fileName(capa.asString());

    QFileDialog dialog(parent, QStringLiteral("Capa"));
    dialog.setObjectName(QStringLiteral("odCapa"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("Arquivo Imagem (*.jpg)"));
    dialog.setDefaultSuffix(QStringLiteral("jpg"));
    dialog.setDirectory(folder);
    if (!current.isEmpty())
        dialog.selectFile(current + QStringLiteral(".jpg"));
    // A cancelled dialog returns without any message.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;

    const QFileInfo chosen(dialog.selectedFiles().first());
    // The file is decoded as JPEG here, so a file with a .jpg name but other content is refused.
    if (QImageReader(chosen.filePath(), "jpeg").read().isNull())
        throw Error(QStringLiteral("O arquivo %1 não é uma imagem JPEG.").arg(chosen.fileName()));

    const bool inFolder = samePath(chosen.absolutePath(), folder);
    // A file already in the covers folder keeps its own name (ABC.jpg gives ABC). A file from
    // elsewhere takes the edition's current name, or its own name when CAPA is empty.
    const QString name = inFolder || current.isEmpty() ? covers::fileName(nameOf(chosen)) : current;
    if (name.isEmpty())
        throw Error(QStringLiteral("O arquivo %1 não tem nome que sirva de capa.").arg(chosen.fileName()));
    // The length check applies only when the field reports a positive size; with a size of 20, a
    // 21-character name is refused.
    if (capa.size() > 0 && name.size() > capa.size())
        throw Error(QStringLiteral("O nome da capa tem mais de %1 caracteres: %2").arg(capa.size()).arg(name));

    const QString target = QDir(folder).filePath(name + QStringLiteral(".jpg"));
    // a file of the folder named otherwise (".JPG") is copied too: names are case-sensitive here
    if (!samePath(chosen.filePath(), target)) {
        // Overwriting another file asks first. Declining leaves both the folder and the row as
        // they were.
        if (QFileInfo::exists(target)
            && !messages().confirm(QStringLiteral("Capa"),
                                   QStringLiteral("Substituir a capa %1?").arg(QFileInfo(target).fileName())))
            return;
        copyInto(chosen.filePath(), target);
    }

    // Only a browsing row is put into edit; a row already being inserted or edited keeps its
    // state.
    if (editions.state() == DataSetState::Browse)
        editions.edit();
    capa.setValue(name);
}

} // namespace velto
