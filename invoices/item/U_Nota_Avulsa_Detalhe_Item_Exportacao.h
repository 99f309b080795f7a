#pragma once
// The two record windows of an invoice line's export references ("Detalhes Serviços Exportação"):
// an incoming invoice of goods received for export (indirect export), or a remittance invoice that
// formed the export batch, each with its R.E. number and the quantity exported against it. Their
// controls are bound to the item editor's lists; a save writes the reference at once.
#include "framework/C_DetailGrid5.h"
#include "platform/ui/db/DBCtrls.h"

class TF_Nota_Avulsa_Detalhe_Item;

// The controls both windows share; `chave` names the key column, the rest their captions.
class TF_Exportacao_Referencia : public TF_DetailGrid5 {
    NORIX_CLASS(TF_Exportacao_Referencia, TF_DetailGrid5)
public:
    ui::TDBEdit* DBEditnota;
    ui::TSpeedButton* btnNE;
    ui::TDBText* DBTextnfe;
    ui::TDBText* DBTextSerie;
    ui::TDBText* DBTextDataEntrada;
    ui::TDBText* DBTextForn;
    ui::TDBEdit* DBEditRE;
    ui::TDBEdit* DBEditqtd;

protected:
    struct Rotulos {
        const char* chave;
        const char* tituloChave;
        const char* documento;
        const char* tituloDocumento;
        const char* data;
        const char* tituloData;
        const char* parceiro;
        const char* tituloParceiro;
    };
    TF_Exportacao_Referencia(TF_Nota_Avulsa_Detalhe_Item* item, db::TDataSource* fonte, const Rotulos& r);
    TF_Nota_Avulsa_Detalhe_Item* item_;
};

class TF_Nota_Avulsa_Detalhe_item_exportacao : public TF_Exportacao_Referencia {
    NORIX_CLASS(TF_Nota_Avulsa_Detalhe_item_exportacao, TF_Exportacao_Referencia)
public:
    explicit TF_Nota_Avulsa_Detalhe_item_exportacao(TF_Nota_Avulsa_Detalhe_Item* item);
    void btnNEClick(core::TObject* Sender);
    void DBEditnotaExit(core::TObject* Sender);
};

class TF_NotaAvulsaDetalheItemExportacaoRemessa : public TF_Exportacao_Referencia {
    NORIX_CLASS(TF_NotaAvulsaDetalheItemExportacaoRemessa, TF_Exportacao_Referencia)
public:
    explicit TF_NotaAvulsaDetalheItemExportacaoRemessa(TF_Nota_Avulsa_Detalhe_Item* item);
    void btnNEClick(core::TObject* Sender);
    void DBEditnotaExit(core::TObject* Sender);

protected:
    void FormShow(core::TObject* Sender) override;

private:
    double vOldSequencialNotaSaida = 0;
};
