#pragma once
// The export data of an NF-e item (drawback, export registration, the key of the invoice the
// goods came in, quantity), read from the container of the item's order item.
#include <QStringList>

namespace core { class TComponent; }
namespace db { class TQuery; }

namespace edoc {

// The query of an item's export fields, owned by `dono` and kept for every item it reads.
db::TQuery* CriaQueryItemExportacao(core::TComponent* dono);
// Adds the item's export fields, without a part, when its order item has container data.
void tagsItemExportacao(QStringList& lista, db::TQuery& consulta, int id_item_nota);

} // namespace edoc
