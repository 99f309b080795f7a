/*
 * Builds one Oracle query for the export data of an invoice item and turns its result into tag
 * lines. The query is created once through CriaQueryItemExportacao and handed to
 * tagsItemExportacao for each item, which binds the item, opens it and closes it again. The lines
 * themselves come from adicionarCampos, which the other tag groups use too.
 */
#include "edoc/nfe/TagsItemExportacao.h"

#include "edoc/nfe/TagsNFe.h"
#include "framework/Componentes.h"
#include "platform/data/TQuery.h"

namespace edoc {

// The branches exclude each other through NVL(VERSAO_XML, '4.00'), so a company without parameters
// gets the later layout, where 2.5 becomes 2.5000. The key stays last because ORDER BY 5 and
// adicionarCampos both rely on its position.
db::TQuery* CriaQueryItemExportacao(core::TComponent* dono)
{
    // Layouts 3.x take the registration and quantity as stored; the later ones cut the
    // registration to its 12 digits and write the quantity with four decimals.
    return CriaQuery(dono, QStringLiteral("Q_TagsNFeItemExportacao"), QStringLiteral(R"(/*PRG# 2101*/
SELECT X.NUMERO_DRAWBACK "nDraw_I51", X.NUMERO_REGISTRO_EXPORTACAO "nRE_I53", X.CHAVE_ACESSO_NFE "chNFe_I54",
       TO_CHAR(X.QUANTIDADE_EXPORTADA) "qExport_I55", X.ID_ITEM_PEDIDO_EXPORTACAO chave /* Chave - Não gera tag - Sempre deixar na ultima coluna */
  FROM NORIX_NFE.ITEM_NOTA I, NORIX_NFE.NOTA_FISCAL N, NORIX_NFE.PARAMETROS P, NORIX_VEN.ITEM_PEDIDO_EXPORTACAO X
 WHERE I.ID_ITEM_NOTA = :ID_ITEM_NOTA
   AND N.ID_NOTA_FISCAL = I.ID_NOTA_FISCAL
   AND P.CODIGO_EMPRESA(+) = N.CODIGO_EMPRESA
   AND X.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO
   AND NVL(P.VERSAO_XML, '4.00') LIKE '3%'
UNION ALL
SELECT X.NUMERO_DRAWBACK "nDraw_I51", SUBSTR(X.NUMERO_REGISTRO_EXPORTACAO, 1, 12) "nRE_I53",
       X.CHAVE_ACESSO_NFE "chNFe_I54", TO_CHAR(X.QUANTIDADE_EXPORTADA, 'FM99999999990.0000') "qExport_I55",
       X.ID_ITEM_PEDIDO_EXPORTACAO chave /* Chave - Não gera tag - Sempre deixar na ultima coluna */
  FROM NORIX_NFE.ITEM_NOTA I, NORIX_NFE.NOTA_FISCAL N, NORIX_NFE.PARAMETROS P, NORIX_VEN.ITEM_PEDIDO_EXPORTACAO X
 WHERE I.ID_ITEM_NOTA = :ID_ITEM_NOTA
   AND N.ID_NOTA_FISCAL = I.ID_NOTA_FISCAL
   AND P.CODIGO_EMPRESA(+) = N.CODIGO_EMPRESA
   AND X.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO
   AND NVL(P.VERSAO_XML, '4.00') NOT LIKE '3%'
 ORDER BY 5)"));
}

void tagsItemExportacao(QStringList& lista, db::TQuery& consulta, int id_item_nota)
{
    consulta.ParamByName(QStringLiteral("ID_ITEM_NOTA"))->SetValue(id_item_nota);
    consulta.Open();
    if (!consulta.IsEmpty())
        adicionarCampos(lista, &consulta);
    // Closed here so that the next item can bind its own id.
    consulta.Close();
}

} // namespace edoc
