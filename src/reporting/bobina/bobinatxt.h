#pragma once

#include "reporting/shopidentity.h"

#include <QByteArray>
#include <QString>

class QDateTime;

// The receipt printer's 48-column text. Every receipt and receipt-printer report writes
// through one of these: it opens the destination (a file is created, or emptied when it
// exists; a port's device must exist and is never created),
// writes each line as Windows-1252 bytes ended by CR LF, and on finish() the framing's ending.
// Lines are built with the shared routines: CompletarEsquerda / CompletarDireita for fields
// (never cut; a layout that cuts takes QString::left itself) and velto::masks for document
// numbers, phones and postal codes. A destination that cannot be opened or written raises
// velto::Error with the input/output error; after that nothing more is written, and the
// destination is closed when the writer goes away.
class BobinaTxt
{
public:
    // Full: printer-mode line first; ending of 2 blank lines, the cut line and 6 blank lines.
    // Plain: no printer-mode line; ending of 7 blank lines.
    enum class Framing { Full, Plain };

    static constexpr int Width = 48;

    // The destination named in the workstation's settings ("Bobina"), "LPT1" when none.
    explicit BobinaTxt(Framing framing);
    // The given destination name: a port name, or the path of a device or a plain file.
    BobinaTxt(const QString &destination, Framing framing);
    ~BobinaTxt();

    BobinaTxt(const BobinaTxt &) = delete;
    BobinaTxt &operator=(const BobinaTxt &) = delete;

    void text(const QString &line);
    void rule();
    void blank();
    // The shop header of the receipt-printer reports, ending in its rule line.
    void reportHeader(const velto::ShopIdentity &shop, const QString &user, const QDateTime &now);
    // Writes the framing's ending and closes the destination.
    void finish();

    // The stored "Bobina" value, empty when there is none.
    static QString savedDestination();
    static void saveDestination(const QString &destination);
    // What a destination name opens on this system: port names become their devices,
    // anything else is a path.
    static QString devicePath(const QString &destination);

private:
    void writeLine(const QByteArray &bytes);
    void close();
    [[noreturn]] void fail(const QString &action, int error);
    QString describedDestination() const;

    QString m_destination;
    QString m_path;
    Framing m_framing;
    int m_fd = -1;
};
