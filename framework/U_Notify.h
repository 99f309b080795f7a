#pragma once
// TF_Notify: the e-mail notification composer. The caller describes each recipient entity with its
// tags and may attach files; the user picks the sender, a stored subject and message, the
// recipients and the attachments, and the composer queues one notification row per checked
// recipient (attachments as BLOBs) in NORIX.NOTIFICACAO and NORIX.NOTIFICACAO_ANEXO, where an
// outside mail sender finds them (sent flag 0).
#include <QVariant>
#include <map>
#include <memory>
#include <vector>

#include "framework/C_Single_Form5.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TQuery.h"
#include "platform/ui/db/cxGrid.h"

class TTag {
public:
    QVariant variavel;
    QVariant valor;
};

class TEntidade {
public:
    QVariant idEntidade;
    // Each tag under its placeholder text, in the order added.
    std::vector<std::unique_ptr<TTag>> ListaTags;
    bool adicionarTag(std::unique_ptr<TTag> tag);
    bool adicionarTag(const QVariant& variavel, const QVariant& valor);
    TTag* Tag(const QString& variavel) const;
};

class TAnexo {
public:
    QVariant nomeArquivo;
    QVariant caminhoArquivo;
    QVariant tamanhoArquivo;
    QVariant idEntidade = 0;   // 0: every entity
};

class TNotificacoes {
public:
    QVariant chave, tabela, remetente, destinatario, assunto, mensagem, nome, codigoEmpresa, idProcesso;
    std::vector<const TAnexo*> ListaAnexos;   // the composer's or the caller's attachments
    const TEntidade* Entidade = nullptr;      // the caller's entity; none: no tags
};

class TF_Notify : public TF_Single_Form5 {
    NORIX_CLASS(TF_Notify, TF_Single_Form5)
public:
    explicit TF_Notify(core::TComponent* owner);

    ui::TSpeedButton* btnEnviar;
    ui::TPanel* pnlRemetente;
    ui::TLabel* lblRemetente;
    ui::TComboBox* cmbRemetente;
    ui::TPanel* pnlDados;
    ui::TLabel* lblAssunto;
    ui::TEdit* edtAssunto;
    ui::TSpeedButton* btnLocalizarAssunto;
    ui::TLabel* lblMensagem;
    ui::TMemo* meMensagens;
    ui::TGroupBox* gbDestinatarios;
    ui::TcxGrid* grdDestinatario;
    ui::TcxGridDBTableView* grdDestinatarioDBTableView1;
    ui::TcxGridColumn* grdDestinatarioDBTVSelecionado;
    ui::TcxGridColumn* grdDestinatarioDBTableView1Column1;
    ui::TcxGridColumn* grdDestinatarioDBTableView1Column2;
    ui::TcxGridColumn* grdDestinatarioDBTableView1Column3;
    ui::TSpeedButton* btnEmailDestinatario;
    ui::TSpeedButton* b_SelecionarTodos;
    ui::TSpeedButton* b_DesmarcarTodos;
    ui::TSpeedButton* b_InverterSelecao;
    ui::TPanel* pnlAnexo;
    ui::TLabel* lblAnexo;
    ui::TSpeedButton* btnAnexarArquivo;
    ui::TSpeedButton* btnRemoverAnexo;
    ui::TListBox* lvAnexos;
    ui::TOpenDialog* opdCaminhoDocumento;
    db::TQuery* qryDestinatario;
    db::TDataSource* dstDestinatario;
    db::TQuery* qryRemetente;
    db::TQuery* qryEntidade;

    // Prepares the window for a process, the table name stored with each row, the caller's
    // entities (kept by the caller) and the company.
    void gerenciarNotificacoes(double idTipoProcesso, const QString& tabela, const std::vector<const TEntidade*>& ListaEntidade,
                               double vCodigoEmpresa, bool vExibiListaAnexos);
    bool adicionarAnexo(const TAnexo& anexo, double idEntidade);
    void removerAnexo(const QString& arquivo);
    void alimentarGridDestinatario(const std::vector<const TEntidade*>& ListaEntidade);
    std::vector<TNotificacoes> alimentarListaNotificacoes();
    bool validarListaDeEmail(const std::vector<TNotificacoes>& lista);
    // Queues every notification with its attachments in one transaction; true only when every
    // row was written (nothing is queued otherwise). Also used without showing the window.
    bool notificar(const std::vector<TNotificacoes>& lista);
    static QString SubstituiVariavelMensagem(const TEntidade* entidade, const QString& mensagemOriginal);
    static QString getTamanhoArquivoFormatado(const QString& caminho);
    static qint64 TamanhoArquivoBytes(const QString& arquivo);
    static bool EmailValido(const QString& email);
    static QString FormataTamanho(qint64 bytes);

protected:
    void FormShow(core::TObject* Sender) override;
    void btnEnviarClick(core::TObject* Sender);
    void btnAnexarArquivoClick(core::TObject* Sender);
    void btnRemoverAnexoClick(core::TObject* Sender);
    void btnLocalizarAssuntoClick(core::TObject* Sender);
    void btnEmailDestinatarioClick(core::TObject* Sender);

private:
    QString tipoEmail() const;
    void GravaEmailsEntidade(const std::vector<TNotificacoes>& lista);
    bool ExisteDestinatarioSelecionado();
    void marca(int modo);   // 1 checks all, 0 unchecks all, -1 flips
    double idProcesso = 0;
    double codigoEmpresa = 0;
    QString vTabela;
    std::vector<const TEntidade*> ListaEntidades;
    std::vector<std::unique_ptr<TAnexo>> listaAnexos;   // in the order attached
};
