/*
 * downloadCovers snapshots every row's CAPA and product name on the caller's thread. It then runs
 * fetch for each edition on a worker thread behind the progress window, collecting one Outcome per
 * edition handled. fetch skips covers already on disk and tries the service URL before the folder
 * URL, and save writes a checked JPEG through a temporary file. The worker reads only the
 * snapshot, and moving the current row is posted back to the window's thread. report then counts
 * the outcomes and lists each missing or failed cover for the closing message.
 */
#include "common/error.h"
#include "common/messages.h"
#include "common/network_settings.h"
#include "common/web.h"
#include "data/dataset/dataset.h"
#include "framework/workwithprogress.h"
#include "registers/covers/covercommands.h"
#include "registers/covers/coverstore.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <atomic>
#include <vector>

namespace velto {

namespace {

// The byte limit handed to requestFile for each cover is 16 × 1024 × 1024 = 16,777,216.
constexpr qint64 kMaxCoverBytes = 16 * 1024 * 1024;

struct Edition
{
    QString capa;   // as stored
    QString name;   // the product's name, for the progress and the report
};

struct Outcome
{
    // Fetched is counted in the report. Missing and Failed are counted and listed. Present is
    // neither counted nor listed, and Cancelled is never stored.
    enum Kind { Present, Fetched, Missing, Failed, Cancelled };
    Kind kind = Missing;
    QString reason;   // Failed: why
};

// Writes a whole picture beside its final name, then gives it that name; a file that
// appeared meanwhile is kept.
Outcome save(const QString &folder, const QString &target, const QByteArray &picture)
{
    // The temporary file sits in the covers folder itself, so the rename below stays inside that
    // folder. The XXXXXX is replaced with a unique part.
    QTemporaryFile file(QDir(folder).filePath(QStringLiteral(".capa-XXXXXX.tmp")));
    if (!file.open() || file.write(picture) != picture.size() || !file.flush())
        return {Outcome::Failed, QStringLiteral("não foi possível gravar na pasta das capas: %1").arg(file.errorString())};
    // QFile::rename does not overwrite an existing file. If another writer created target first,
    // this picture is dropped and the cover counts as present.
    if (!file.rename(target)) {
        if (QFileInfo::exists(target))
            return {Outcome::Present, {}};
        return {Outcome::Failed, QStringLiteral("não foi possível gravar %1: %2").arg(target, file.errorString())};
    }
    // Without this, the destructor would still remove the file, now under its new name.
    file.setAutoRemove(false);
    return {Outcome::Fetched, {}};
}

// One edition's cover: nothing when its file is there, else the first source that has it.
// A source answering 404 or 410 has none; anything else that brings no whole JPEG failed.
// Runs on the worker thread: no widget, no dataset.
Outcome fetch(const QString &folder, const NetworkSettings &hosts, const QString &capa,
              const std::atomic_bool &cancel)
{
    const QString name = covers::fileName(capa);
    // A CAPA that yields no file name cannot be stored, so the edition counts as not found without
    // any request.
    if (name.isEmpty())
        return {Outcome::Missing, {}};
    const QString target = QDir(folder).filePath(name + QStringLiteral(".jpg"));
    if (QFileInfo::exists(target))
        return {Outcome::Present, {}};
    QStringList failures;
    // Sources are tried in this order, and an empty URL is skipped.
    for (const QString &url : {covers::serviceUrl(hosts.coverServiceUrl, capa), covers::folderUrl(hosts.coverFolderUrl, capa)}) {
        if (url.isEmpty())
            continue;
        const FileReply reply = requestFile(url, &cancel, kMaxCoverBytes);
        // The flag is checked as well, so a cancel raised while a transfer completed still stops
        // before anything is saved.
        if (reply.outcome == FileReply::Outcome::Cancelled || cancel)
            return {Outcome::Cancelled, {}};
        if (reply.outcome == FileReply::Outcome::Ok) {
            if (covers::isCompleteJpeg(reply.body))
                return save(folder, target, reply.body);
            failures << QStringLiteral("a resposta não é uma imagem JPEG completa");
        } else if (reply.outcome != FileReply::Outcome::HttpError || (reply.status != 404 && reply.status != 410)) {
            failures << reply.failureText();
        }
    }
    if (failures.isEmpty())
        return {Outcome::Missing, {}};
    // Two sources that fail the same way report the reason once.
    failures.removeDuplicates();
    return {Outcome::Failed, failures.join(QStringLiteral("; "))};
}

QString report(const std::vector<Edition> &editions, const std::vector<Outcome> &outcomes, bool cancelled,
               int &notFound)
{
    int fetched = 0, missing = 0, failed = 0;
    QString lines;
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        const Outcome &o = outcomes[i];
        if (o.kind == Outcome::Fetched)
            ++fetched;
        if (o.kind != Outcome::Missing && o.kind != Outcome::Failed)
            continue;
        (o.kind == Outcome::Missing ? missing : failed)++;
        lines += covers::fileName(editions[i].capa) + QStringLiteral(".jpg ") + editions[i].name;
        if (o.kind == Outcome::Failed)
            lines += QStringLiteral(" (falha: %1)").arg(o.reason);
        lines += u'\n';
    }
    // With 3 fetched, 1 missing and 2 failed, three lines are listed and notFound is 3, which the
    // caller puts in the message's title.
    notFound = missing + failed;
    QString text = QStringLiteral("Capas baixadas: %1\nCapas não encontradas: %2\nFalhas: %3\n")
                       .arg(fetched).arg(missing).arg(failed);
    if (cancelled)
        text += QStringLiteral("Download cancelado.\n");
    if (!lines.isEmpty())
        text += u'\n' + lines;
    return text;
}

} // namespace

void downloadCovers(QWidget *parent, DataSet &editions)
{
    if (!editions.isActive() || editions.isEmpty())
        return;
    const QString folder = covers::existingFolder();
    const NetworkSettings hosts = networkSettings();
    // This is checked before any row is read, so a missing configuration fails before any progress
    // window appears.
    if (hosts.coverServiceUrl.trimmed().isEmpty() && hosts.coverFolderUrl.trimmed().isEmpty())
        throw Error(QStringLiteral("Nenhuma fonte de capas está configurada: informe CapaDistribuidor ou CapaEditora "
                                   "na seção Web do arquivo Velto.ini."));

    // the list as the user sees it, a row being typed included
    editions.checkBrowseMode();
    // fetchAll runs before rowCount is read, so the snapshot below is taken after it.
    editions.fetchAll();
    const int capa = editions.fieldByName(QStringLiteral("CAPA")).index();
    const int nome = editions.fieldByName(QStringLiteral("PRODUTO_NOME")).index();
    std::vector<Edition> list;
    for (int pos = 0; pos < editions.rowCount(); ++pos)
        list.push_back({editions.valueAt(pos, capa).toString(), editions.valueAt(pos, nome).toString()});

    std::vector<Outcome> outcomes;
    outcomes.reserve(list.size());
    // total is the edition count, so the bar moves from 0 toward that count.
    const ProgressWindow window{QStringLiteral("fDownloadCapa"), QStringLiteral("Download Capa"), {}, int(list.size())};
    const bool ranToEnd = runWithProgress(parent, window, [&](WorkProgress &progress) {
        for (std::size_t i = 0; i < list.size() && !progress.cancelled(); ++i) {
            // report(i, …) shows i editions done while edition i is being fetched.
            progress.report(int(i), covers::fileName(list[i].capa) + QStringLiteral(".jpg ") + list[i].name);
            // the list follows, as the user watches it
            progress.post([&editions, i] {
                // The bound is rechecked when the step runs, so a dataset shorter than the
                // snapshot is not moved past its end.
                if (int(i) < editions.rowCount())
                    editions.setRecNo(int(i));
            });
            const Outcome o = fetch(folder, hosts, list[i].capa, progress.cancelFlag());
            // A cancelled fetch leaves no outcome, so the report covers only editions that were
            // finished.
            if (o.kind == Outcome::Cancelled)
                break;
            outcomes.push_back(o);
        }
    });

    int notFound = 0;
    // !ranToEnd marks the report as cancelled, and outcomes then holds only the editions finished
    // before the cancel.
    const QString text = report(list, outcomes, !ranToEnd, notFound);
    messages().information(notFound > 0 ? QStringLiteral("Capa não encontrada: %1").arg(notFound)
                                        : QStringLiteral("Download Capa"),
                           text);
}

} // namespace velto
