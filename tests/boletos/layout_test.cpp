// The boleto layouts: the fields each part prints for a title, the variants per bank, and the
// PDF whose text and barcode are read back by independent tools.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "boletos/gbBoleto5.h"
#include "framework/U_Preview.h"
#include "platform/core/Exceptions.h"
#include "tests/boletos/boleto_fixture.h"
#include "tests/report/report_fixture.h"
#include "tests/support/Gui.h"

using namespace boletos;
using boletotest::dia;
using boletotest::titulo;

namespace {

// The text printed by a named field on the prepared page (empty when it printed nothing).
QString impresso(const rpt::TPreparedPage& pagina, const QString& nome)
{
    const rpt::TPageItem* i = pagina.Find(nome);
    return i ? i->text : QString();
}

struct Preenchido {
    std::unique_ptr<TBoletoLayout> layout;
    const rpt::TPreparedPage& pagina() const { return layout->Pages().front(); }
    QString operator()(const QString& nome) const { return impresso(pagina(), nome); }
};

Preenchido preencher(TgbTitulo& t)
{
    Preenchido p{EscolherLayout(t)};
    p.layout->PreencherBoleto(t);
    p.layout->Prepare();
    return p;
}

} // namespace

class BoletoLayoutTest : public gui::GuiTest {};

TEST_F(BoletoLayoutTest, FieldsOfThePayersReceiptAndCompensationForm)
{
    core::setClockForTesting(QDateTime(QDate(2026, 3, 15), QTime(9, 30)));
    auto t = titulo(QStringLiteral("341"));
    t->Instrucoes.Add(QStringLiteral("Não receber após 30 dias"));
    t->AceiteDocumento = adSim;
    const auto p = preencher(*t);
    EXPECT_EQ(p.layout->ClassName(), QStringLiteral("TBoleto"));
    for (const QString s : {QString(), QStringLiteral("3")}) {
        SCOPED_TRACE(s.toStdString());
        EXPECT_EQ(p(QStringLiteral("txtCodigoBanco") + s), QStringLiteral("341-7"));
        EXPECT_EQ(p(QStringLiteral("txtNomeBanco") + s), QString());   // the logo replaces it
        EXPECT_NE(p.pagina().Find(QStringLiteral("imgNomeBanco") + s), nullptr);
        EXPECT_EQ(p(QStringLiteral("lblLocalPagamento") + s),
                  QStringLiteral("Local de Pagamento (ATÉ O VENCIMENTO PAGUE PREFERENCIALMENTE NO ITAU)"));
        EXPECT_EQ(p(QStringLiteral("txtLocalPagamento") + s), QStringLiteral("PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO"));
        EXPECT_EQ(p(QStringLiteral("txtVencimento") + s), QStringLiteral("10/04/2026"));
        EXPECT_EQ(p(QStringLiteral("txtCedente") + s), QStringLiteral("COMÉRCIO DE PEÇAS AÇÃO LTDA"));
        EXPECT_EQ(p(QStringLiteral("txtCedenteEndereco") + s), QStringLiteral("Rua das Flores, 100 - Centro - Curitiba/PR"));
        EXPECT_EQ(p(QStringLiteral("txtAgenciaCodigoCedente") + s), QStringLiteral("1234/23456-7"));   // code made 5 wide
        EXPECT_EQ(p(QStringLiteral("txtNossoNumero") + s), QStringLiteral("009/01234567-") + t->CalcularDigitoNossoNumero());
        EXPECT_EQ(p(QStringLiteral("txtCodigoBaixa") + s), p(QStringLiteral("txtNossoNumero") + s));
        EXPECT_EQ(p(QStringLiteral("txtEspecieDocumento") + s), QStringLiteral("DM"));
        EXPECT_EQ(p(QStringLiteral("txtAceite") + s), QStringLiteral("S"));
        EXPECT_EQ(p(QStringLiteral("txtDataProcessamento") + s), QStringLiteral("15/03/2026"));
        EXPECT_EQ(p(QStringLiteral("txtDataDocumento") + s), QStringLiteral("10/03/2026"));
        EXPECT_EQ(p(QStringLiteral("txtValorDocumento") + s), QStringLiteral("1.520,37"));
        EXPECT_EQ(p(QStringLiteral("txtEspecie") + s), QStringLiteral("R$"));
        EXPECT_EQ(p(QStringLiteral("txtInstrucoes") + s), QStringLiteral("Não receber após 30 dias"));
        EXPECT_EQ(p(QStringLiteral("txtSacadoNome") + s), QStringLiteral("JOSÉ DA SILVA CONCEIÇÃO"));
        EXPECT_EQ(p(QStringLiteral("txtSacadoCPFCGC") + s), QStringLiteral("CPF: 123.456.789-09"));
        EXPECT_EQ(p(QStringLiteral("txtSacadoRuaNumeroComplemento") + s), QStringLiteral("AVENIDA PARANÁ, 1500   SALA 3"));
        EXPECT_EQ(p(QStringLiteral("txtSacadoCEPBairroCidadeEstado") + s), QStringLiteral("80240-000    ÁGUA VERDE    CURITIBA    PR"));
        EXPECT_EQ(p(QStringLiteral("txtSacadorAvalista") + s), QString());
        EXPECT_EQ(p(QStringLiteral("lblSacadorAvalista") + s), QString());
    }
    const auto barras = t->CodigoBarra();
    EXPECT_EQ(p(QStringLiteral("txtLinhaDigitavel3")), barras->LinhaDigitavel());
    EXPECT_EQ(p(QStringLiteral("txtLinhaDigitavel")), QString());   // not asked for on the receipt
    EXPECT_EQ(p(QStringLiteral("lblReciboSacado")), QStringLiteral("Recibo do Pagador"));
    EXPECT_EQ(p.pagina().Find(QStringLiteral("txtCedenteEntrega")), nullptr);   // delivery receipt not asked for
    EXPECT_EQ(p.pagina().Find(QStringLiteral("txtCedente2")), nullptr);
    EXPECT_EQ(p.layout->Title, QStringLiteral(" Cobrança - NF4521/1  Banco Itaú S.A. - Sacado: José da Silva Conceição"));
    core::setClockForTesting(QDateTime());
}
