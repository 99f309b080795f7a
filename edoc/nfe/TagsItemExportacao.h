#pragma once
// The export data of an NF-e item (drawback, export registration, the key of the invoice the
// goods came in, quantity), read from the container of the item's order item.
#include <QStringList>

namespace edoc {

// Adds the item's export fields, without a part, when its order item has container data.
void tagsItemExportacao(QStringList& lista, int id_item_nota);

} // namespace edoc
