#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace velto {

// The maker's support mailbox and web site, from the workstation's settings (group "Suporte",
// keys "Email" and "Site"), so a shop can be pointed elsewhere without a new program.
struct SupportSettings
{
    QString email = QStringLiteral("suporte@velto.com.br");
    QString site = QStringLiteral("https://www.velto.com.br");

    static SupportSettings load();
};

// The shop's columns of the settings row the support message carries, in its order.
const QStringList &supportShopColumns();

// The support message: one "Label: value" line per shop column (`shop` in the order of
// supportShopColumns()), the date, the program's and the database's versions, a dashed line
// and, when the clipboard held text, that text; every line ended by CR LF.
QString supportMessage(const QStringList &shop, QDate today, const QString &programVersion,
                       const QString &databaseVersion, const std::optional<QString> &clipboardText);

// What the user reads when the support message could not be sent.
QString supportFailure(const QString &error);

// Sends the support message from the shop's settings row and the clipboard to `recipient`
// with the data module's mail settings, and tells the user how it went. A failing query
// raises; a failed send is explained.
void enviarSuporte(const QString &recipient);

// The About box's text: the program's and the database's versions.
QString textoSobre();

// The main window's caption: the program, the shop, the server, the database and the user.
QString principalCaption();

// Starts a remote-support tool ("AnyDesk", "RustDesk") found in the program's folder, with no
// arguments; does nothing when it is not there.
void startRemoteSupport(const QString &tool);

// The receipt-printer destination prompt, with examples of what this system opens.
QString receiptPrinterPrompt();

} // namespace velto
