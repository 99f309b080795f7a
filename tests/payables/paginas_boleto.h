#pragma once
// The boleto page of every paying bank in the payment modality window, Bradesco's two among them:
// the payment form that shows it, the edit of the boleto's bank and the edit of its code, for the
// tests that walk them typed and through the reader.
#include "payables/modality/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "platform/ui/db/DBCtrls.h"
#include "tests/support/Gui.h"

namespace pagar {

// A boleto of Bradesco for 1,000.00 (title 6004's value), factor 7000, and its typed line.
inline const QString Boleto1000 = QStringLiteral("23799700000001000001234567890123456789012345");
inline const QString Linha1000 = QStringLiteral("23791234546789012345767890123457970000000100000");

struct PaginaBoleto {
    const char* banco;
    const char* lista;       // the payment-form list
    const char* forma;
    const char* favorecido;  // the boleto bank's edit; null: left empty
    const char* codigo;      // the code edit
    const char* leiaute;     // Bradesco's electronic payment layout
};

inline const PaginaBoleto PaginasBoleto[] = {
    {"1", "dbFormaLancamento", "Pagamento de Títulos de outros Bancos", "dbtCodBancoFornBB", "edtCodBarBB", "CNAB 240"},
    {"33", "dbFormaLancamentoSantander", "Liquidação de Títulos outros Bancos", "dbtCodBancoFornSantander",
     "edtCodBarSantander", "CNAB 240"},
    {"41", "cmbBanrisulModalidade", "Pagamento de Títulos de Outros Bancos", "edtBanrisulBancoFornecedorTT",
     "edtBanrisulCodBarraTT", "CNAB 240"},
    {"237", "DBComboBox1", "Título de Terceiro (Boleto Bancário)", "edBanco", "ed_Codigo_Barra", "CNAB 400"},
    {"237", "DBCBFormaLancamentoBradesco", "Pagamento de Títulos de Outros Bancos", "dbtCodBancoFornBradesco",
     "edtCodBarBradesco", "CNAB 240"},
    {"341", "dbFormaLancamentoItau", "PAGAMENTO DE TÍTULOS EM COBRANÇA EM OUTROS BANCOS", "dbtCodBancoFornItau",
     "edtCodBarItau", "CNAB 240"},
    {"341", "dbFormaLancamentoItau", "PAGAMENTO DE TÍTULOS EM COBRANÇA EM OUTROS BANCOS", nullptr, "edtCodBarItau",
     "CNAB 240"},
    {"356", "dbFormaLancamentoReal", "Pagamento de Títulos de Outros Bancos", "dbtCodBancoFornReal", "edtCodBarReal",
     "CNAB 240"},
    {"399", "DBComboBox2", "Liquidação de Títulos em Carteira em outros Bancos", "DBEdit13", "edtCodBarHSBC", "CNAB 240"},
    {"409", "dbFormaLancamentoUnb", "Pagamento de Títulos de Outros Bancos", "dbtCodBancoFornUnb", "edtCodBarUnb",
     "CNAB 240"},
    {"422", "cmbSafraModalidade", "Cobrança de Outros Bancos", "edtSafraBancoFornecedorTT", "edtSafraCodBarraTT",
     "CNAB 240"},
    {"637", "cmbSofisaModalidade", "Pagamento de Títulos de Outros Bancos", "edtSofisaBancoFornecedorTT",
     "edtSofisaCodBarraTT", "CNAB 240"},
    {"745", "dbFormaLancamentoCtb", "Pagamento de título bancário (Ficha de Compensação)", "dbtCodBancoFornCtb",
     "edtCodBarCtb", "CNAB 240"},
    {"756", "DBLkC_ModalidadeSicoob", "Pagamento de Títulos de Outros Bancos", "DBEdtCodBancoFornSicoob",
     "EdtCodBarraSicoob", "CNAB 240"},
};

inline std::string NomeDaPagina(const PaginaBoleto& p)
{
    return std::string(p.banco) + " " + p.codigo + (p.favorecido ? "" : " without its bank");
}

// The user types the paying bank, picks the payment form and types the boleto's bank (Bradesco).
inline void AbrePaginaBoleto(TF_Titulo_Pagar_Detalhe_Modalidade& m, const PaginaBoleto& p)
{
    gui::typeAndLeave(*m.DBEdit2, QLatin1String(p.banco));
    auto& lista = gui::find<ui::TWinControl>(m, QLatin1String(p.lista));
    if (dynamic_cast<ui::TDBLookupComboBox*>(&lista)) {
        gui::choose(lista, QString::fromUtf8(p.forma));
    } else {
        auto& combo = dynamic_cast<ui::TCustomComboBox&>(lista);
        const int i = combo.Items()->IndexOf(QString::fromUtf8(p.forma));
        ASSERT_GE(i, 0) << p.forma;
        combo.PickFromList(i);
    }
    if (p.favorecido)
        gui::typeAndLeave(gui::find<ui::TDBEdit>(m, QLatin1String(p.favorecido)), "237");
}

} // namespace pagar
