#pragma once

class QWidget;

namespace velto {

class DataSet;

// The edition register's cover commands, over its editions (TdmA.cdsEdicao). Failures the
// user must hear of are thrown as velto::Error, for the window's error box.

// "Capa": picks a JPEG for the current edition. A file already in the covers folder gives
// the edition its name, as it is; one from elsewhere is copied into the folder under the
// edition's CAPA (its own name when the edition has none) and the edition takes that name.
// The row is left editing, for Aplicar.
void chooseCover(QWidget *parent, DataSet &editions);

// "Download Capa": fetches the missing covers of every listed edition from the two web
// sources, behind a modal progress window with "Cancelar", then reports how many were
// fetched, not found and failed. A file is written only when a whole JPEG arrived, and an
// existing one is never replaced.
void downloadCovers(QWidget *parent, DataSet &editions);

} // namespace velto
