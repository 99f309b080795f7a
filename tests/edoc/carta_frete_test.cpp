// The freight letter's company logos: loaded into its three copies once per window.
#include "edoc/cte/CartaFrete.h"
#include "framework/Componentes.h"
#include "platform/data/TDatabase.h"
#include "platform/data/TQuery.h"
#include "platform/report/Report.h"
#include "tests/edoc/nfe_tags_fixture.h"
#include "tests/support/Imagens.h"

#include <gtest/gtest.h>

namespace {

QByteArray png(Qt::GlobalColor cor) { return support::pngDeCor({8, 4}, cor); }

class CartaFreteLogo : public ::testing::Test {
protected:
    void SetUp() override
    {
        session_ = support::freshDatabase();
        database_ = support::attachDataBase(*session_);
        nfe_fixture::empresa(*session_, 1, QStringLiteral("x"));
        support::rowsOf(*session_, "BEGIN NORIX.PKG_NORIX.SET_EMPRESA(1); END;");
        session_->commit();
        letras_.reset(CriaQuery(nullptr, QStringLiteral("Q_CartaFrete"),
                                QStringLiteral("SELECT 1 SEQUENCIAL_CARTA_FRETE FROM DUAL UNION ALL "
                                               "SELECT 2 FROM DUAL")));
        carta_.ppCartaFrete->SetDataSet(letras_.get());
    }
    void logo(const QVariant& bytes)
    {
        support::rowsOf(*session_, "UPDATE NORIX_FIS.EMPRESA SET LOGOTIPO = :1 WHERE CODIGO_EMPRESA = 1", {bytes});
        session_->commit();
    }
    // The colour of each copy's logo on the first page of a fresh print.
    QList<QRgb> imprime()
    {
        letras_->Close();
        letras_->Open();
        carta_.ppCartaFrete->Prepare();
        QList<QRgb> cores;
        for (const char* nome : {"ppLogoEmpresa", "ppLogoEmpresa1", "ppLogoEmpresa2"}) {
            const rpt::TPageItem* item = carta_.ppCartaFrete->Pages().at(0).Find(QLatin1String(nome));
            cores << (item && !item->image.isNull() ? item->image.pixel(0, 0) : QRgb(0));
        }
        return cores;
    }

    std::unique_ptr<server::Session> session_;
    core::Owned<db::TDatabase> database_;
    core::Owned<core::TComponent> dono_{new core::TComponent(nullptr)};
    edoc::CartaFrete carta_{dono_.get()};
    core::Owned<db::TQuery> letras_;
};

TEST_F(CartaFreteLogo, LoadedOnceIntoTheThreeCopies)
{
    logo(png(Qt::red));
    const QRgb vermelho = QColor(Qt::red).rgb();
    EXPECT_EQ(imprime(), QList<QRgb>({vermelho, vermelho, vermelho}));
    // A second print in the same window keeps the logo it has, even when the company's changed.
    logo(png(Qt::blue));
    EXPECT_EQ(imprime(), QList<QRgb>({vermelho, vermelho, vermelho}));
}

TEST_F(CartaFreteLogo, AFailedLoadIsNotRetried)
{
    logo(QByteArray("not a picture"));
    EXPECT_EQ(imprime(), QList<QRgb>({0, 0, 0}));
    logo(png(Qt::red));
    EXPECT_EQ(imprime(), QList<QRgb>({0, 0, 0}));
}

} // namespace
