#pragma once

#include <QIcon>

// The images of the program's one image list, by what they show. The numbers are the list's
// indexes, which the rights and the main window's command table also use.
enum class Image : int {
    Import = 0,
    Export = 1,
    Clone = 2,
    SearchPage = 3,
    FormPage = 4,
    ListPage = 5,
    Supplier = 6,
    Product = 7,
    Customer = 8,
    MovementKind = 9,
    Program = 10,
    Subject = 11,
    Edition = 12,
    Invoice = 13,
    InvoiceItem = 14,
    Sale = 15,
    ReturnCall = 16,
    ReturnCallItem = 17,
    Order = 18,
    PrinterSetup = 19,
    Seller = 20,
    Movement = 21,
    Settings = 22,
    Author = 24,
    Rights = 25,
    Leave = 26,
    Database = 27,
    Web = 28,
    Report = 29,
    Route = 30,
    DeleteAll = 32,
    CustomerStatement = 33,
    SavedQuery = 34,
    Mail = 35,
    Publisher = 36,
    Group = 44,
    Labels = 46,
};

// The program's one image list: window icons, action images, tab and menu glyphs, looked up
// by their index. Our own simple images: a standard icon of the style where one fits,
// otherwise a coloured tile with a short mark. An index without an image gives a null icon.
QIcon ilVelto(int index);
inline QIcon ilVelto(Image image) { return ilVelto(static_cast<int>(image)); }
