#pragma once
// Attachments of payable titles. "Título Pagar Detalhe Anexos" edits one attachment of the detail
// window's Q_TituloPagarAnexos: the file picked (its bytes are stored with the row's save) and its
// description. "Titulo Pagar Detalhe Anexos Nota Entrada" lists, read only, the attachments of an
// incoming invoice and of the payable titles of that invoice. Either opens a file with the
// workstation's program (AbreAnexo).
#include "framework/C_DetailGrid5.h"
#include "framework/C_Single_Form.h"
#include "platform/data/TDataSource.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/db/DBCtrls.h"
#include "platform/ui/db/cxGrid.h"

class TF_Titulo_Pagar_Detalhe;

class TF_Titulo_Pagar_Detalhe_Anexos : public TF_DetailGrid5 {
    NORIX_CLASS(TF_Titulo_Pagar_Detalhe_Anexos, TF_DetailGrid5)
public:
    TF_Titulo_Pagar_Detalhe_Anexos(core::TComponent* owner, TF_Titulo_Pagar_Detalhe* detalhe);

    ui::TDBEdit* edtArquivo;          // NOME_ARQUIVO, read only
    ui::TSpeedButton* B_Anexo;
    ui::TDBMemo* DBMemo1;             // DESCRICAO
    ui::TOpenDialog* OpenDialog1;
    // The full path of the file picked in this opening; empty when none.
    QString arquivoAnexado;

    void B_AnexoClick(core::TObject* Sender);

protected:
    void FormShow(core::TObject* Sender) override;
    void B_NovoClick(core::TObject* Sender) override;
};

class TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada : public TF_Single_Form {
    NORIX_CLASS(TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada, TF_Single_Form)
public:
    explicit TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada(core::TComponent* owner);

    db::TQuery* Q_NotaEntradaAnexos;
    ui::TcxGrid* cxGridAnexos;
    ui::TcxGridDBTableView* cxGridAnexosDBTV;

    // Opens the list of the invoice's attachments.
    void Abre(const QVariant& sequencialNotaEntrada);
    void cxGridAnexosDBTVNOME_ARQUIVOPropertiesStartClick();
};

extern TF_Titulo_Pagar_Detalhe_Anexos* F_Titulo_Pagar_Detalhe_Anexos;

// Writes the stored file of an attachment (NORIX_FIN.TITULO_PAGAR_ANEXOS when `daNota` is false,
// NORIX_MAT.NOTA_ENTRADA_ANEXOS when true) into a folder of its own under the temporary folder,
// named by the stored name's file part made safe, and hands it to the workstation's program. A
// program or script is opened only when the user confirms it.
void AbreAnexo(const QVariant& id, bool daNota);
// The "Arquivo" column of an attachment grid: the name, with the cell's button that opens it.
void ColunaArquivo(ui::TcxGridDBTableView* view, const QString& nome, std::function<void()> abre);
