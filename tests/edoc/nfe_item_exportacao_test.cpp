// The export data of an NF-e item, read from its order item's container, in the item's tags.
#include "edoc/nfe/TagsNFe.h"
#include "platform/data/TDatabase.h"
#include "tests/edoc/nfe_tags_fixture.h"

#include <gtest/gtest.h>

namespace {

class TagsItemExportacaoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        session_ = support::freshDatabase();
        database_ = support::attachDataBase(*session_);
        nfe_fixture::empresa(*session_, 1, QStringLiteral("x"));
        nfe_fixture::venda(*session_);
        exec("UPDATE NORIX_NFE.ITEM_NOTA SET SEQUENCIAL_ITEM_PEDIDO = 5501 WHERE ID_ITEM_NOTA = 91011");
        exec("INSERT INTO NORIX_VEN.ITEM_PEDIDO_EXPORTACAO (ID_ITEM_PEDIDO_EXPORTACAO, SEQUENCIAL_ITEM_PEDIDO, "
             "NUMERO_CONTAINER, NUMERO_DRAWBACK, NUMERO_REGISTRO_EXPORTACAO, CHAVE_ACESSO_NFE, QUANTIDADE_EXPORTADA) "
             "VALUES (2, 5501, 'MSCU1234567', NULL, '2612345678901', :1, 40)",
             {nfe_fixture::kChaveVenda});
        // A second container of the same order item: only the first one's data is written.
        exec("INSERT INTO NORIX_VEN.ITEM_PEDIDO_EXPORTACAO (ID_ITEM_PEDIDO_EXPORTACAO, SEQUENCIAL_ITEM_PEDIDO, "
             "NUMERO_DRAWBACK, NUMERO_REGISTRO_EXPORTACAO, QUANTIDADE_EXPORTADA) VALUES (3, 5501, 'DB9', '99', 60)");
        session_->commit();
    }
    void exec(const QString& sql, const QVariantList& binds = {}) { support::rowsOf(*session_, sql, binds); }

    // The lines of one item, INCLUIRITEM to SALVARITEM.
    QStringList itemDaNota(int numero)
    {
        edoc::TagsNFe tags;
        const QStringList linhas = tags.montar(9101, {QString(), QStringLiteral("Homologação"), {}});
        QStringList item;
        int n = 0;
        for (const QString& l : linhas) {
            if (l == u"INCLUIRITEM")
                ++n;
            if (n == numero)
                item << l;
            if (l == u"SALVARITEM" && n == numero)
                break;
        }
        return item;
    }

    std::unique_ptr<server::Session> session_;
    core::Owned<db::TDatabase> database_;
};

TEST_F(TagsItemExportacaoTest, ItemExportFieldsFollowTheLayoutVersion)
{
    struct Caso { const char* versao; QStringList esperado; };
    for (const Caso& c : {Caso{"4.00", {"nRE_I53=261234567890", "chNFe_I54=" + nfe_fixture::kChaveVenda, "qExport_I55=40.0000"}},
                          Caso{"3.10", {"nRE_I53=2612345678901", "chNFe_I54=" + nfe_fixture::kChaveVenda, "qExport_I55=40"}}}) {
        exec("UPDATE NORIX_NFE.PARAMETROS SET VERSAO_XML = :1", {QString::fromLatin1(c.versao)});
        session_->commit();
        const QStringList item = itemDaNota(1);
        const qsizetype re = item.indexOf(c.esperado.first());
        ASSERT_GE(re, 0) << c.versao << " " << item.join(" | ").toStdString();
        EXPECT_EQ(item.mid(re, 3), c.esperado) << c.versao;
        // A null drawback writes no line; the item's fields come before, its end after.
        EXPECT_FALSE(item.filter("nDraw_I51=").size()) << c.versao;
        EXPECT_EQ(item.filter("qExport_I55=").size(), 1);
        EXPECT_EQ(item.last(), "SALVARITEM");
    }
    // The item without an order item's container has no export fields.
    EXPECT_TRUE(itemDaNota(2).filter("_I5").isEmpty());
}

} // namespace
