// The expedition layout file of an invoice: built, written by the layout's kind, e-mailed as a
// notification per address of the customer, and removed.
#include "edoc/U_eDoc.h"
#include "edoc/expedicao/ArquivoExpedicao.h"
#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "platform/data/Transaction.h"

#include <QFile>
#include <QFileInfo>

namespace {

} // namespace

// The three mask helpers each build a fresh Formatador for one call, so nothing is carried from
// one value to the next. File writing does it differently: one Formatador serves all the rows of a
// file.
QString TF_eDoc::formatarNumeroMascara(const QString& mascara, double valor)
{
    edoc::expedicao::Formatador f;
    return f.numero(mascara, valor);
}

// The value comes first and the mask second here, the reverse of the number and text helpers; with
// two QString parameters the compiler cannot catch a swap.
QString TF_eDoc::formatarDataMascara(const QString& valor, const QString& mascara)
{
    edoc::expedicao::Formatador f;
    return f.data(valor, mascara);
}

QString TF_eDoc::formatarTextoMascara(const QString& mascara, const QVariant& valor)
{
    edoc::expedicao::Formatador f;
    return f.texto(mascara, valor);
}

// Passes campoExpedicaoAtual along with the masks of the layout. The kind goes through as
// received, so the caller does any trimming or upper-casing, as gerarArquivoExpedicao does.
void TF_eDoc::gravarArquivoTextoLayout(db::TDataSet* dados, const QString& tipo, double id_layout, const QString& arquivo)
{
    edoc::expedicao::Formatador f;
    edoc::expedicao::gravarTexto(*dados, tipo, edoc::expedicao::mascarasLayout(id_layout), arquivo, campoExpedicaoAtual, f);
}

// Returns the kind as stored; gerarArquivoExpedicao trims and upper-cases it before comparing it
// with J and E.
QString TF_eDoc::formatoLayoutExpedicao(double id_layout)
{
    return edoc::expedicao::formatoLayout(id_layout);
}

// Reads the layout's fields from campos, builds a query from them for the invoice, writes the
// result to a temporary file and hands that file to gerarNotificacaoExpedicao once per address. A
// failure while building the query or writing the file is logged in red and not rethrown, so the
// caller's loop goes on to the next invoice.
void TF_eDoc::gerarArquivoExpedicao(db::TDataSet* campos, const QString& numero_documento, double codigo_empresa,
                                    const QString& nome_destinatario, double id_layout, double id_nota_fiscal,
                                    double id_entidade)
{
    using namespace edoc::expedicao;
    // A red message also drops the flag to 0, which keeps enviarArquivosExpedicao from logging its
    // closing success line on the strength of this invoice.
    const auto vermelho = [this](const QString& texto) {
        FcontrolaExibicaoMSGExpedicao = 0;
        exibirLog(texto, ui::clRed);
    };
    // GROUP BY gives one row per address, so an address registered twice for the entity gets a
    // single notification.
    core::Owned<db::TQuery> Q_email(CriaQuery(nullptr, QStringLiteral("Q_email"), QStringLiteral(R"(SELECT E.EMAIL
  FROM NORIX_VEN.ENTIDADE_EMAIL E
 WHERE E.TIPO_MAIL = 'FA' AND E.ID_ENTIDADE = :ID_ENTIDADE
 GROUP BY E.EMAIL
 ORDER BY E.EMAIL)")));
    Q_email->ParamByName(QStringLiteral("ID_ENTIDADE"))->SetAsFloat(id_entidade);
    Q_email->Open();

    QList<Campo> lista;
    for (campos->First(); !campos->Eof(); campos->Next())
        lista.append({campos->FieldByName(QStringLiteral("CAMPO"))->AsString(),
                      campos->FieldByName(QStringLiteral("DESCRICAO"))->AsString(),
                      campos->FieldByName(QStringLiteral("FORMATO"))->AsString()});
    // The field name is a member and outlives the call; without this reset an error message could
    // name a field from the previous invoice.
    campoExpedicaoAtual.clear();
    QString arquivo;
    // A lambda rather than a ready string, because campoExpedicaoAtual has to be read at the
    // moment of the failure, not here.
    const auto problema = [this] {
        return QStringLiteral("Este cliente está configurado para enviar arquivo da Expedição por e-mail e o Layout configurado "
                              "possui o campo ") + campoExpedicaoAtual + QStringLiteral(" com problema de formato.")
            + QStringLiteral(" Por favor, verifique o Cadastro de Layout de Arquivo Expedição/Recepção! ");
    };
    // Created without SQL: the text is built inside the try, so a field that cannot be turned into
    // SQL ends in the same message as a query that fails to open.
    core::Owned<db::TQuery> dados(CriaQuery(nullptr, QStringLiteral("Q_DadosExpedicao")));
    try {
        dados->SQL.SetText(sqlDados(lista, campoExpedicaoAtual));
        dados->ParamByName(QStringLiteral("ID_NOTA_FISCAL"))->SetAsFloat(id_nota_fiscal);
        dados->Open();
    } catch (const std::exception& e) {
        vermelho(problema());
        exibirLog(QString::fromUtf8(e.what()), ui::clRed);
        return;
    }
    if (dados->IsEmpty()) {
        vermelho(QStringLiteral("Arquivo Layout Da Expedição não foi gerado, pois não existe dados de Expedição por Leitora "
                                "para envio do Arquivo por E-mail!"));
        return;
    }
    try {
        // Raised before any writing starts; vermelho takes it back to 0 on each later failure or
        // when no address exists.
        FcontrolaExibicaoMSGExpedicao = 1;
        const QString tipo = formatoLayoutExpedicao(id_layout).trimmed().toUpper();
        // Kinds other than J and E fall to text. A stored " j " becomes "J", so document 123 is
        // written to EXPEDICAO_NF123.json; E would give .csv and anything else .txt.
        const QString extensao = tipo == u"J" ? QStringLiteral(".json") : tipo == u"E" ? QStringLiteral(".csv")
                                                                                       : QStringLiteral(".txt");
        arquivo = GetNomeDiretorioTemp() + QStringLiteral("EXPEDICAO_NF") + numero_documento + extensao;
        // Removes a leftover of the same name, so the writer starts without old content. A missing
        // file is no error here.
        QFile::remove(arquivo);
        const QStringList mascaras = mascarasLayout(id_layout);
        Formatador f;
        if (tipo == u"J")
            gravarJson(*dados, mascaras, arquivo, campoExpedicaoAtual);
        else if (tipo == u"E")
            gravarCsv(*dados, mascaras, arquivo, campoExpedicaoAtual, f);
        else
            gravarTexto(*dados, tipo, mascaras, arquivo, campoExpedicaoAtual, f);
        bool enviou = false;
        for (Q_email->First(); !Q_email->Eof(); Q_email->Next()) {
            // The qint64 cast keeps the key in plain digits: QString::number on the double 1234567
            // would give "1.23457e+06", and the key is stored as text in the notification.
            gerarNotificacaoExpedicao(arquivo, Q_email->FieldByName(QStringLiteral("EMAIL"))->AsString(), codigo_empresa,
                                      QString::number(qint64(id_nota_fiscal)));
            enviou = true;
        }
        // The file can go now because gerarNotificacaoExpedicao reads its bytes into memory and
        // stores them in the database before it returns.
        QFile::remove(arquivo);
        if (!enviou)
            vermelho(QStringLiteral("Este cliente não possui email parametrizado no cadastro de entidade, para o recebimento do "
                                    "documento ") + numero_documento + u'!');
    } catch (const std::exception& e) {
        dados->Close();
        // An empty name means the failure came before the path was built, so there is nothing to
        // delete.
        if (!arquivo.isEmpty())
            QFile::remove(arquivo);
        vermelho(problema());
        exibirLog(QString::fromUtf8(e.what()), ui::clRed);
    }
    Q_UNUSED(nome_destinatario);
}

// Stores one notification with the file attached for a single address. Errors in reading the file
// or in the inserts are logged and swallowed, so the caller's loop still reaches the remaining
// addresses.
void TF_eDoc::gerarNotificacaoExpedicao(const QString& arquivo, const QString& destinatario, double codigo_empresa,
                                        const QString& chave)
{
    core::Owned<db::TQuery> texto(CriaQuery(nullptr, QStringLiteral("Q_AutoTextoExpedicao"), QStringLiteral(R"(SELECT A.MENSAGEM, A.ASSUNTO, PN.REMETENTE_DEFAULT
  FROM NORIX_VEN.PARAMETROS P
 INNER JOIN NORIX.AUTO_TEXTO A ON (A.ID_AUTO_TEXTO = P.ID_AUTO_TEXTO_EXPED_FAT_EMAIL)
 INNER JOIN NORIX.PROCESSO_NOTIFICACAO PN ON (PN.ID_PROCESSO_NOTIFICACAO = A.ID_PROCESSO_NOTIFICACAO)
 WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND A.ID_PROCESSO_NOTIFICACAO = 7)")));
    texto->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsFloat(codigo_empresa);
    texto->Open();
    // Kept in a member because enviarArquivosExpedicao reads it after its loop to decide on the
    // closing message.
    vExisteAutoTexto = !texto->IsEmpty();
    if (!vExisteAutoTexto) {
        FcontrolaExibicaoMSGExpedicao = 0;
        exibirLog(QStringLiteral("Não foi possível enviar o arquivo da Expedição por E-mail, porque o Auto Texto não foi "
                                 "configurado! Por favor, verifique os Parâmetros Comerciais, aba Faturamento / Arquivo "
                                 "Expedição!"),
                  ui::clRed);
        return;
    }
    // MIN without GROUP BY returns exactly one row even when the note has no order, which is why
    // the field is read without an IsEmpty test.
    core::Owned<db::TQuery> pedido(CriaQuery(nullptr, QStringLiteral("Q_PedidoNota"), QStringLiteral(R"(SELECT MIN(PD.NUMERO_PEDIDO) NUMERO_PEDIDO
  FROM NORIX_MAT.NOTA_SAIDA S
 INNER JOIN NORIX_VEN.PEDIDO PD ON (PD.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO)
 WHERE S.ID_NOTA_FISCAL = :ID_NOTA_FISCAL)")));
    pedido->ParamByName(QStringLiteral("ID_NOTA_FISCAL"))->SetAsFloat(chave.toDouble());
    pedido->Open();
    const QString numeroPedido = pedido->FieldByName(QStringLiteral("NUMERO_PEDIDO"))->AsString();
    // Takes the text by value, so the replacement works on a copy. With order 4512, "Pedido
    // <numero_pedido>" becomes "Pedido 4512"; the case of the tag does not matter.
    const auto troca = [&](QString t) {
        return t.replace(QStringLiteral("<NUMERO_PEDIDO>"), numeroPedido, Qt::CaseInsensitive);
    };
    const QString mensagem = troca(texto->FieldByName(QStringLiteral("MENSAGEM"))->AsString());
    const QString assunto = troca(texto->FieldByName(QStringLiteral("ASSUNTO"))->AsString());
    const QString remetente = texto->FieldByName(QStringLiteral("REMETENTE_DEFAULT"))->AsString();
    try {
        // The file is read in full before the transaction opens, so an unreadable file leaves the
        // database untouched.
        QFile f(arquivo);
        if (!f.open(QIODevice::ReadOnly))
            throw core::Exception(QStringLiteral("Não foi possível ler o arquivo ") + arquivo + QStringLiteral(": ")
                                  + f.errorString());
        const QByteArray anexo = f.readAll();
        // The header and its attachment are one notification: both are kept, or neither.
        db::Transaction transacao(*db::TDatabase::FindDatabase(QStringLiteral("Data_Base")));
        // Drawn before the insert because both rows need it: the header as its own key, the
        // attachment as its reference.
        const double id = U_NORIX::ProximaSequencia(QStringLiteral("NORIX.SQ_NOTIFICACAO"));
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_InserirNotificacao"), QStringLiteral(R"(INSERT INTO NORIX.NOTIFICACAO
  (ID_NOTIFICACAO, ID_PROCESSO_NOTIFICACAO, DATA_CRIACAO, USUARIO_CRIACAO, TIPO, REMETENTE, DESTINATARIO, ASSUNTO,
   MENSAGEM, ENVIADO, TABELA, CHAVE, CODIGO_EMPRESA)
VALUES (:ID_NOTIFICACAO, 7, TRUNC(SYSDATE), TRIM(USER), 'E', :REMETENTE, :DESTINATARIO, :ASSUNTO,
        :MENSAGEM, 0, 'NORIX_NFE.NOTA_FISCAL', :CHAVE, :CODIGO_EMPRESA))")));
        q->ParamByName(QStringLiteral("ID_NOTIFICACAO"))->SetAsFloat(id);
        q->ParamByName(QStringLiteral("REMETENTE"))->SetAsString(remetente);
        q->ParamByName(QStringLiteral("DESTINATARIO"))->SetAsString(destinatario);
        q->ParamByName(QStringLiteral("ASSUNTO"))->SetAsString(assunto);
        q->ParamByName(QStringLiteral("MENSAGEM"))->SetAsMemo(mensagem);
        q->ParamByName(QStringLiteral("CHAVE"))->SetAsString(chave);
        q->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsFloat(codigo_empresa);
        q->ExecSQL();
        // The same query object is given new SQL, so the parameters of the second statement are
        // bound again, ID_NOTIFICACAO included.
        q->SQL.SetText(QStringLiteral(R"(INSERT INTO NORIX.NOTIFICACAO_ANEXO (ID_NOTIFICACAO_ANEXO, ID_NOTIFICACAO, ANEXO, NOME_ARQUIVO)
VALUES (NORIX.SQ_NOTIFICACAO_ANEXO.NEXTVAL, :ID_NOTIFICACAO, :ANEXO, :NOME_ARQUIVO))"));
        q->ParamByName(QStringLiteral("ID_NOTIFICACAO"))->SetAsFloat(id);
        q->ParamByName(QStringLiteral("ANEXO"))->SetAsBlob(anexo);
        // Strips the temporary directory, leaving the recipient a bare name such as
        // EXPEDICAO_NF123.csv.
        q->ParamByName(QStringLiteral("NOME_ARQUIVO"))->SetAsString(QFileInfo(arquivo).fileName());
        q->ExecSQL();
        transacao.Commit();
    } catch (const std::exception& e) {
        exibirLog(QStringLiteral("ocorreu um erro e não foi possível gerar na Notificação o Layout da Expedição Verifique: ")
                      + QString::fromUtf8(e.what()),
                  ui::clRed);
    }
}
