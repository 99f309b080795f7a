#pragma once
// A point-of-sale program's coupon screen, as the host stands in for the till that would call the
// document manager's coupon operations: a company and point of sale, the connection kind, the
// coupons of NORIX_PDV.CUPOM with their situation, the operations as buttons and the caller's log
// box. It works on a second session of the same database (its own connection, handed to the
// manager) or on the shared one.
#include "edoc/pos/TiposNFCe.h"
#include "framework/C_Single_Form5.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TQuery.h"
#include "platform/ui/Ui.h"

#include <QTextStream>
#include <memory>

class TF_eDoc;
namespace db {
class Connection;
class TDatabase;
}
namespace edoc {
struct TFormaEmissao;
}
namespace ui {
class TDBGrid;
}

class TF_PontoDeVenda : public TF_Single_Form5 {
    NORIX_CLASS(TF_PontoDeVenda, TF_Single_Form5)
public:
    TF_PontoDeVenda(core::TComponent* owner, int empresa, double sequencialPDV);

    ui::TEdit* EdtEmpresa;
    ui::TEdit* EdtPDV;
    ui::TComboBox* ComboConexao;   // 0: the till's own connection, 1: the shared "Data_Base"
    ui::TButton* BtnConfigurar;
    ui::TComboBox* ComboForma;     // the emission type: normal, offline contingency, FS-DA
    ui::TComboBox* ComboMotivo;    // the contingency reason, picked or typed
    ui::TLabel* LblStatus;
    ui::TDBGrid* GridCupons;
    db::TQuery* Q_Cupons;
    db::TDataSource* DS_Cupons;
    ui::TRichEdit* mmFita;
    ui::TButton *BtnEnviarNFCe, *BtnEnviarNFe, *BtnConsultar, *BtnResolver, *BtnReenviar, *BtnCancelar, *BtnInutilizar,
        *BtnDescartar, *BtnImprimir, *BtnVisualizar, *BtnEmail, *BtnXML, *BtnStatus, *BtnModo, *BtnTipoEmissao,
        *BtnEnviarCFe, *BtnReenviarCFe, *BtnCancelarCFe;

    TF_eDoc* eDoc = nullptr;
    db::TDatabase* ConexaoPDV = nullptr;

    // The selected emission type as the manager takes it.
    edoc::TFormaEmissao formaEmissao() const;
    void abrirCupons();

private:
    void BtnConfigurarClick(core::TObject* Sender);
    void operacao(const std::function<void(double id, const QString& chave)>& acao);
    void habilitaOperacoes(bool habilitar);
    TTipoConexao tipoConexao() const;
};

namespace host {

struct HostOptions;

// Shows the coupon screen modally on the host's `connection` for the company of the options and
// point of sale `pdv`. Returns the process's exit code.
int runPontoDeVenda(const std::shared_ptr<db::Connection>& connection, const HostOptions& options, double pdv,
                    QTextStream& out, QTextStream& err);

} // namespace host
