#pragma once

class QWidget;

// The four commands that settle every listed return-call item at once, over TdmA's
// cdsCEItem. Each asks first under its caption, shows its progress, goes through the rows by
// TdmA::ForEach and the ENCALHE and VENDA validators, and writes every row in one unit of
// work, or none: a conflict with another workstation (a till selling the same edition, a row
// being changed) runs it again from the figures as stored then, within the unit's time, and
// past that time the unit's conflict message is raised; a refused value or a failed write
// leaves every row as it was (in the list and in the database) and raises its message. The
// row being typed and changes still pending are saved before the command starts. Nothing
// happens on an empty list.
namespace velto::returncall {

// "Zerar Encalhe": a total-recall row ends with ENCALHE 0 and VENDA = REMESSA.
void zeroReturns(QWidget *parent);
// "Zerar Venda": a total-recall row ends with ENCALHE = REMESSA and VENDA 0.
void zeroSales(QWidget *parent);
// "Zerar Encalhe Venda": ENCALHE := 0 then VENDA := 0; a total-recall row ends with
// ENCALHE = REMESSA, a partial-recall row with both 0.
void zeroReturnsAndSales(QWidget *parent);
// "Atualizar Encalhe Venda": after "Zerar Encalhe Venda" over every row, each row in turn
// takes VENDA := its edition's sales not yet settled (VENDA - PAGO as the rows before it
// left them, in the command's transaction), at most REMESSA, and a partial-recall row
// ENCALHE := 0. A row whose edition is gone is left zeroed.
void updateReturnsAndSales(QWidget *parent);

} // namespace velto::returncall
