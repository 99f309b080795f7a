// The expedition layout file of an invoice by kind (golden files), its faults (a value that would
// split a record, a field that is no column of the view), the notification that carries it, and
// the carrier e-mail of a load's authorised invoices, read back from the database; the demo's load
// sent from the manager.
#include "tests/edoc/EDocWindow.h"
#include "tests/edoc/Golden.h"

#include "edoc/expedicao/ArquivoExpedicao.h"
#include "framework/Componentes.h"
#include "core/Exceptions.h"
#include "tests/edoc/DemoHost.h"
#include "tests/support/Gui.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <tuple>

namespace {

using edoctest::EDocWindow;

// Sends invoices' expedition files and a load's carrier e-mails through the manager window, then
// checks what reached the notification tables. The two fixtures on EDocWindow insert the customer,
// order, invoice and carrier rows; a test changes what it needs, and envia() opens the window on
// invoice 9001, runs the send and returns the progress log. Results are read back by SQL, with
// anexos() or notificacoes(). In the expedition tests layout() has to run before envia(), because
// SetUp points the customer at layout 1 without writing it. One test calls sqlDados directly, and
// the last one drives the demo host instead of these rows.
class Expedicao : public EDocWindow {
protected:
    void SetUp() override
    {
        // The base set-up goes first: the statements below need its session and update an invoice
        // 9001 that must already exist.
        EDocWindow::SetUp();
        // A fixed date and time keeps the DATA_EMISSAO and HORA_EMISSAO columns of the golden
        // files the same on each run.
        exec("UPDATE NORIX_NFE.NOTA_FISCAL SET DATA_EMISSAO = TO_DATE('09/03/2026 14:05:30', 'DD/MM/YYYY HH24:MI:SS'), "
             "ID_ENTIDADE_DEST = 500 WHERE ID_NOTA_FISCAL = 9001");
        exec("INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, NOME) VALUES (500, 'Metalúrgica Santa Rita Ltda')");
        // CODIGO_CLIENTE 50 and ID_ENTIDADE 500 are different keys for the same customer: the
        // outgoing note below refers to 50, while the addresses and the refusal messages use 500.
        exec("INSERT INTO NORIX_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, CGC, ID_ENTIDADE, ENVIAR_ARQUIVO_EXPEDICAO_EMAIL, "
             "ID_LAYOUT_ARQUIVO_EXP_REC) VALUES (50, 'Metalúrgica Santa Rita Ltda', '12345678000195', 500, 1, 1)");
        // Two addresses, so that one send has to produce two notifications; the golden test
        // expects compras before expedicao, the order in which the sequence numbers them here.
        for (const char* email : {"compras@santarita.com.br", "expedicao@santarita.com.br"})
            exec("INSERT INTO NORIX_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) "
                 "VALUES (NORIX_VEN.SQ_ENTIDADE_EMAIL.NEXTVAL, 500, 'FA', :1)", {email});
        // Against the ten-character mask XXXXXXXXXX, 'ABC' is too short and 'Parafuso sextavado
        // M8', with 21 characters, too long, so the golden files cover both cases.
        exec("INSERT INTO NORIX_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO) VALUES (1, 'P-1', 'ABC')");
        exec("INSERT INTO NORIX_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO) VALUES (2, 'P-2', 'Parafuso sextavado M8')");
        // The comma in 'OC 12,5' is deliberate: kind T has to write it as 'OC 12.5', while the
        // other kinds must accept it.
        exec("INSERT INTO NORIX_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, PEDIDO_CLIENTE, SEQUENCIAL_ROMANEIO) "
             "VALUES (77, 'PV-77', 1, 'OC 12,5', 300)");
        // The invoice shipped four boxes (12,5 kg) of one product and a hundred units of another; its
        // order had asked for more, and of a third product: the file says what the invoice says.
        exec("INSERT INTO NORIX_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, NUMERO_ITEM, SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, "
             "DESCRICAO, UNIDADE, QUANTIDADE, QUANTIDADE_VOLUMES, VALOR_UNITARIO, VALOR_TOTAL) "
             "VALUES (1, 9001, 1, 1, 'P-1', 'ABC', 'KG', 12.5, 4, 2.5, 31.25)");
        // QUANTIDADE_VOLUMES is left out here, so the files also cover an item with no box count,
        // next to the first item's 4.
        exec("INSERT INTO NORIX_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, NUMERO_ITEM, SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, "
             "DESCRICAO, UNIDADE, QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL) "
             "VALUES (2, 9001, 2, 2, 'P-2', 'Parafuso sextavado M8', 'UN', 100, 0.35, 35)");
        exec("INSERT INTO NORIX_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO) VALUES (3, 'P-3', 'Arruela lisa')");
        // Quantities 6, 150 and 40 differ from the invoice's 12.5 and 100, and product 3 is not on
        // the invoice. Records built from the order would therefore show up as a third line or as
        // wrong amounts.
        for (const auto& [item, produto, quantidade] : {std::tuple{1, 1, 6}, std::tuple{2, 2, 150}, std::tuple{3, 3, 40}})
            exec("INSERT INTO NORIX_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE, "
                 "VALOR_UNITARIO) VALUES (:1, 77, :2, :3, 1)", {item, produto, quantidade});
        // This row ties invoice, order, customer and load together. Its number 501 is the one seen
        // in the results: EXPEDICAO_NF501 as file name and 000000501 in the records.
        exec("INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, NOTA_SAIDA, "
             "SEQUENCIAL_PEDIDO, CODIGO_CLIENTE, SEQUENCIAL_ROMANEIO) VALUES (9001, 1, 9001, 501, 77, 50, 300)");
        exec("INSERT INTO NORIX.PROCESSO_NOTIFICACAO (ID_PROCESSO_NOTIFICACAO, DESCRICAO, REMETENTE_DEFAULT) "
             "VALUES (7, 'Arquivo de expedição', 'faturamento@norix.com.br')");
        // The same tag is written in lower case in the subject and in upper case in the message;
        // both are expected to become PV-77, so the replacement must ignore case.
        exec("INSERT INTO NORIX.AUTO_TEXTO (ID_AUTO_TEXTO, NOME, ID_PROCESSO_NOTIFICACAO, ASSUNTO, MENSAGEM) VALUES "
             "(70, 'Expedição', 7, 'Expedição do pedido <numero_pedido>', 'Segue a expedição do pedido <NUMERO_PEDIDO>.')");
        exec("UPDATE NORIX_VEN.PARAMETROS SET ID_AUTO_TEXTO_EXPED_FAT_EMAIL = 70 WHERE CODIGO_EMPRESA = 1");
        session_->commit();
    }

    // Layout 1 of kind `formato` with these fields and masks, in order.
    void layout(const QString& formato, const QList<QPair<QString, QString>>& campos, int ativo = 1, int expedicao = 1)
    {
        // Both tables are emptied first, so a test can call layout() repeatedly and reuse layout
        // id 1 and field ids from 1 up.
        exec("DELETE FROM NORIX_VEN.LAYOUT_EXP_REC_CAMPOS");
        exec("DELETE FROM NORIX_VEN.LAYOUT_ARQUIVO_EXP_REC");
        exec("INSERT INTO NORIX_VEN.LAYOUT_ARQUIVO_EXP_REC (ID_LAYOUT_ARQUIVO_EXP_REC, DESCRICAO, FORMATO, ATIVO, EXPEDICAO) "
             "VALUES (1, 'Cliente', :1, :2, :3)", {formato, ativo, expedicao});
        int ordem = 0;
        // ORDEM counts from 1 and is the number quoted when a field is refused, as in "2 - Pedido
        // Cliente". The statement uses :1 twice, so three values fill four places and the row's id
        // equals its order.
        for (const auto& [campo, mascara] : campos)
            exec("INSERT INTO NORIX_VEN.LAYOUT_EXP_REC_CAMPOS (ID_LAYOUT_EXP_REC_CAMPOS, ID_LAYOUT_ARQUIVO_EXP_REC, ORDEM, CAMPO, "
                 "FORMATO) VALUES (:1, 1, :1, :2, :3)", {++ordem, campo, mascara});
        session_->commit();
    }

    // The fields every kind's golden file is made of; the CSV's fixed text holds no ";", and JSON
    // formats its time on the workstation (the text kinds ask the database).
    static QList<QPair<QString, QString>> camposPadrao(const QString& tipo = "P")
    {
        // The ';' in the fixed text is expected to pass in kind P, although the same character
        // inside PEDIDO_CLIENTE stops that kind's file.
        const QString fixo = tipo == "E" ? "BR-X" : "BR;X";
        // Minutes are written "nn" in the workstation's mask and "mi" in Oracle's; for 14:05:30
        // the Oracle mask gives 1405.
        const QString hora = tipo == "J" ? "hh:nn" : "hh24mi";
        // The two value masks differ on purpose, one with a decimal comma and one with a point, so
        // both forms are in the golden files. Changing the order, a mask or a field here means new
        // golden files for all six kinds.
        return {{"NUMERO_NOTA", "000000000"},    {"DESCRICAO_PRODUTO", "XXXXXXXXXX"}, {"PESO_LIQUIDO", "99999"},
                {"VALOR_UNITARIO", "9999,99"},   {"VALOR_TOTAL_ITEM", "9999.99"},    {"DATA_EMISSAO", "ddmmyyyy"},
                {"HORA_EMISSAO", hora},      {"TEXTO_FIXO_1", fixo},           {"PEDIDO_CLIENTE", "XXXXXXXX"},
                {"CNPJ_CLIENTE", "99999999999999"}, {"ZEROS", "0000"}};
    }

    // Sends the invoice's expedition from the manager; the log, and the attachments stored.
    QString envia()
    {
        QString log;
        // The log is copied inside the callback, while the window that owns RichProgresso is still
        // open.
        abre(9001, [&](TF_eDoc& e) {
            e.enviarArquivosExpedicao(e.selecionarNFe());
            log = e.RichProgresso->Lines()->Text();
        });
        return log;
    }
    QList<QVariantList> anexos()
    {
        // Tests pick these columns by position, from 0 for DESTINATARIO to 7 for ANEXO, so new
        // ones belong at the end. The inner join lists a notification once per attachment and
        // leaves out one that has none.
        return rows("SELECT N.DESTINATARIO, N.ASSUNTO, N.MENSAGEM, N.REMETENTE, N.ID_PROCESSO_NOTIFICACAO, N.CHAVE, "
                    "A.NOME_ARQUIVO, A.ANEXO FROM NORIX.NOTIFICACAO N INNER JOIN NORIX.NOTIFICACAO_ANEXO A "
                    "ON (A.ID_NOTIFICACAO = N.ID_NOTIFICACAO) ORDER BY N.ID_NOTIFICACAO");
    }
};

// Runs the same invoice through the six kinds, changing only the layout between sends, and
// compares the stored attachment with the golden file byte for byte, so encoding and line ends
// count too.
TEST_F(Expedicao, EachKindWritesItsGoldenFileAndMailsItToEveryAddress)
{
    struct Caso {
        const char* kind;
        const char* golden;
        const char* nome;
    };
    // Four kinds share the .txt name and differ only in content; E and J also change the
    // extension. J must stay last, because the check after the loop reads the attachments of the
    // final pass.
    for (const Caso& c : {Caso{"F", "expedicao_F.txt", "EXPEDICAO_NF501.txt"}, Caso{"P", "expedicao_P.txt", "EXPEDICAO_NF501.txt"},
                          Caso{"I", "expedicao_I.txt", "EXPEDICAO_NF501.txt"}, Caso{"T", "expedicao_T.txt", "EXPEDICAO_NF501.txt"},
                          Caso{"E", "expedicao_E.csv", "EXPEDICAO_NF501.csv"}, Caso{"J", "expedicao_J.json", "EXPEDICAO_NF501.json"}}) {
        SCOPED_TRACE(c.kind);
        // Clearing the previous kind's rows makes the count of two below belong to this pass
        // alone; attachments go before the notifications they point to.
        exec("DELETE FROM NORIX.NOTIFICACAO_ANEXO");
        exec("DELETE FROM NORIX.NOTIFICACAO");
        session_->commit();
        layout(c.kind, camposPadrao(c.kind));
        const QString log = envia();
        EXPECT_TRUE(log.contains("Configurando Layout Da Expedição para envio de email...")) << log.toStdString();
        EXPECT_TRUE(log.contains("Envio de email com o Layout da Expedição finalizado.")) << log.toStdString();
        const auto a = anexos();
        ASSERT_EQ(a.size(), 2);
        EXPECT_EQ(a.at(0).at(0).toString(), "compras@santarita.com.br");
        EXPECT_EQ(a.at(1).at(0).toString(), "expedicao@santarita.com.br");
        EXPECT_EQ(a.at(0).at(1).toString(), "Expedição do pedido PV-77");
        EXPECT_EQ(a.at(0).at(2).toString(), "Segue a expedição do pedido PV-77.");
        EXPECT_EQ(a.at(0).at(3).toString(), "faturamento@norix.com.br");
        EXPECT_EQ(a.at(0).at(4).toInt(), 7);
        EXPECT_EQ(a.at(0).at(5).toString(), "9001");
        EXPECT_EQ(a.at(0).at(6).toString(), QString::fromLatin1(c.nome));
        EXPECT_EQ(a.at(0).at(7).toByteArray(), edoctest::golden(QString::fromLatin1(c.golden)));
        // Both recipients must get the same bytes, so comparing the first with the golden file is
        // enough.
        EXPECT_EQ(a.at(1).at(7).toByteArray(), a.at(0).at(7).toByteArray());
        // The file itself is gone.
        EXPECT_FALSE(QFile::exists(TF_eDoc::GetNomeDiretorioTemp() + QString::fromLatin1(c.nome)));
    }
    // A number column is a JSON number.
    const QJsonArray json = QJsonDocument::fromJson(anexos().at(0).at(7).toByteArray()).array();
    // The JSON keys are the field titles, "Peso Líquido", not the column names such as
    // PESO_LIQUIDO.
    EXPECT_TRUE(json.at(0).toObject().value("Peso Líquido").isDouble());
}

// Puts a troublesome customer order number into the database, sends, and expects the log to name
// the field while no attachment is stored. The last part shows the one kind that repairs the value
// instead of refusing it.
TEST_F(Expedicao, AValueThatWouldSplitTheRecordStopsTheFileNamingTheField)
{
    struct Caso {
        const char* kind;
        const char* valor;
        const char* campo;
    };
    // A separator inside a value, or a line break; kind T turns its commas into points instead.
    for (const Caso& c : {Caso{"P", "OC 12;5", "2 - Pedido Cliente"}, Caso{"I", "OC|12", "2 - Pedido Cliente"},
                          Caso{"E", "OC;12", "2 - Pedido Cliente"}, Caso{"F", "OC\r\n12", "2 - Pedido Cliente"}}) {
        SCOPED_TRACE(c.kind);
        exec("UPDATE NORIX_VEN.PEDIDO SET PEDIDO_CLIENTE = :1 WHERE SEQUENCIAL_PEDIDO = 77", {c.valor});
        session_->commit();
        // PEDIDO_CLIENTE is placed second so that the message must carry its position as well as
        // its title: "2 - Pedido Cliente".
        layout(c.kind, {{"NUMERO_NOTA", "000000000"}, {"PEDIDO_CLIENTE", "XXXXXXXX"}});
        const QString log = envia();
        EXPECT_TRUE(log.contains(QStringLiteral("Este cliente está configurado para enviar arquivo da Expedição por e-mail e o "
                                                "Layout configurado possui o campo ") + c.campo + " com problema de formato."))
            << log.toStdString();
        EXPECT_FALSE(log.contains("Envio de email com o Layout da Expedição finalizado."));
        // Nothing is cleared between the cases, so an attachment left by an earlier one would fail
        // here too.
        EXPECT_TRUE(anexos().isEmpty());
        EXPECT_FALSE(QFile::exists(TF_eDoc::GetNomeDiretorioTemp() + "EXPEDICAO_NF501.txt"));
    }
    // Kind T: the comma becomes a point and the file goes.
    exec("UPDATE NORIX_VEN.PEDIDO SET PEDIDO_CLIENTE = 'OC 12,5' WHERE SEQUENCIAL_PEDIDO = 77");
    session_->commit();
    layout("T", {{"NUMERO_NOTA", "000000000"}, {"PEDIDO_CLIENTE", "XXXXXXXX"}});
    envia();
    ASSERT_EQ(anexos().size(), 2);
    // One record per invoice item, hence two equal lines: 501 is padded to nine digits, the
    // seven-character 'OC 12.5' is not padded to its eight-character mask, and the last record
    // also ends in CR LF.
    EXPECT_EQ(anexos().at(0).at(7).toByteArray(), QByteArray("000000501,OC 12.5\r\n000000501,OC 12.5\r\n"));
}

// Calls sqlDados without a window, to check the statement text itself: a known column is accepted,
// and a name or title that could change the statement raises an exception before any SQL is
// returned.
TEST_F(Expedicao, OnlyColumnsOfTheViewReachTheStatementUnderQuotedTitles)
{
    using edoc::expedicao::Campo;
    // Output parameter: when sqlDados throws, it holds the position and title of the refused
    // field, from which the user's message can be built.
    QString campo;
    // A single field: no comma in the select list.
    const QString sql = edoc::expedicao::sqlDados({{"numero_nota", "Número Nota", "0"}}, campo);
    // The column was given as numero_nota and comes out in upper case, while the title keeps its
    // case and accents inside double quotes.
    EXPECT_TRUE(sql.startsWith("SELECT\n  TMP.NUMERO_NOTA AS \"Número Nota\"\n FROM ( SELECT V.* ")) << sql.toStdString();
    EXPECT_FALSE(sql.contains(u','));
    // Three ways to be refused: SQL text following a real column name, a plain name that is no
    // column of the view, and a valid column whose title contains the quote that would end its
    // alias.
    for (const Campo& c : {Campo{"NUMERO_NOTA FROM DUAL --", "Nota", ""}, Campo{"SENHA", "Nota", ""},
                           Campo{"NUMERO_NOTA", "Nota\" FROM NORIX.USUARIO --", ""}}) {
        SCOPED_TRACE(c.campo.toStdString() + " " + c.titulo.toStdString());
        // Without this, the value left by the previous case could satisfy the check below.
        campo.clear();
        // A valid SERIE goes first, so the refused field is number 2 and a fixed "1" would not
        // pass.
        EXPECT_THROW(edoc::expedicao::sqlDados({{"SERIE", "Série", ""}, c}, campo), core::Exception);
        EXPECT_EQ(campo, "2 - " + c.titulo);
    }
}

// Walks through the refusals one at a time, each step mending the earlier fault or adding the next
// one. The steps build on each other's rows, so their order matters.
TEST_F(Expedicao, LayoutAndCustomerChecks)
{
    layout("P", camposPadrao(), 0);
    // The 500 in the message is the customer's entity id, not its code 50.
    EXPECT_TRUE(envia().contains("Arquivo Expedição não enviado porque o Layout 1 parametrizado nas Preferências do Cliente 500 "
                                 "não está Ativo."));
    layout("P", camposPadrao(), 1, 0);
    EXPECT_TRUE(envia().contains("Arquivo Expedição não enviado porque o Layout 1 parametrizado nas Preferências do Cliente 500 "
                                 "não é do tipo Expedição."));
    layout("P", camposPadrao());
    exec("DELETE FROM NORIX_VEN.ENTIDADE_EMAIL");
    session_->commit();
    EXPECT_TRUE(envia().contains("Este cliente não possui email parametrizado no cadastro de entidade, para o recebimento do "
                                 "documento 501!"));
    exec("UPDATE NORIX_VEN.PARAMETROS SET ID_AUTO_TEXTO_EXPED_FAT_EMAIL = NULL");
    // An address is put back so that the cleared template, not the missing address, is what stops
    // this send.
    exec("INSERT INTO NORIX_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (90, 500, 'FA', 'a@b.com')");
    session_->commit();
    EXPECT_TRUE(envia().contains("Não foi possível enviar o arquivo da Expedição por E-mail, porque o Auto Texto não foi "
                                 "configurado!"));
    // The template is still NULL at this point, yet the expected message is the one about missing
    // data: an invoice without items has to be reported even when the template is missing as well.
    exec("DELETE FROM NORIX_NFE.ITEM_NOTA");
    session_->commit();
    EXPECT_TRUE(envia().contains("Arquivo Layout Da Expedição não foi gerado, pois não existe dados de Expedição por Leitora"));
    // Nothing has deleted notifications during the test, so this one check covers all five
    // refusals.
    EXPECT_TRUE(anexos().isEmpty());
}

// A load of 23 authorised invoices (and one in typing) whose carrier takes e-mails.
class EmailTransportadora : public EDocWindow {
protected:
    void SetUp() override
    {
        EDocWindow::SetUp();
        // This address is expected as the sender of the carrier's messages; the expedition e-mail
        // takes its sender from the notification process instead.
        exec("UPDATE NORIX_FIS.EMPRESA SET MAIL_FATURAMENTO_SAIDA = 'faturamento@norix.com.br'");
        exec("INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, NOME) VALUES (700, 'Transportes Rápido Sul')");
        exec("INSERT INTO NORIX_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) "
             "VALUES (70, 700, 'FA', 'cargas@rapidosul.com.br')");
        exec("INSERT INTO NORIX_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, ID_ENTIDADE, "
             "ENVIAR_EMAIL_TRANSPORTADORA, ID_AUTO_TEXTO) VALUES (7, 'Transportes Rápido Sul', 700, 1, 71)");
        // The tags mix upper, lower and capitalised spelling to show that case does not matter.
        // Process 12 is expected again on each notification.
        exec("INSERT INTO NORIX.AUTO_TEXTO (ID_AUTO_TEXTO, NOME, ID_PROCESSO_NOTIFICACAO, ASSUNTO, MENSAGEM) VALUES "
             "(71, 'Transportadora', 12, 'Carga <SEQUENCIAL_ROMANEIO> - <placa_veiculo>', "
             "'<razao_social_transportadora>, a <Razao_Social_Empresa> liberou:\r\n<lista_dados_notas>')");
        exec("INSERT INTO NORIX_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, PLACA_VEICULO, SEQUENCIAL_TRANSPORTADORA) "
             "VALUES (300, 1, 'ABC1D23', 7)");
        // Ids run from 9500 to 9523, with invoice numbers from 1000 and order numbers from 800.
        // Only the last, 9523, has status 'D'; the other 23 are 'A'.
        for (int i = 0; i < 24; ++i) {
            const int id = 9500 + i;
            exec("INSERT INTO NORIX_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SITUACAO, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SERIE, "
                 "DATA_EMISSAO, CHAVE_ACESSO) VALUES (:1, :2, 1, :3, '1', TO_DATE('09/03/2026', 'DD/MM/YYYY'), :4)",
                 {id, i == 23 ? "D" : "A", 1000 + i, QString("4126%1").arg(id)});
            exec("INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, NOTA_SAIDA, "
                 "SEQUENCIAL_PEDIDO, SEQUENCIAL_ROMANEIO, PESO_BRUTO, VALOR_TOTAL) VALUES (:1, 1, :1, :2, :3, 300, 1250.5, 880)",
                 {id, 1000 + i, 800 + i});
            // Key 1 is the manager's selection, and the invoice in typing is included in it on
            // purpose.
            exec("INSERT INTO NORIX.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, :1)", {id});
        }
        session_->commit();
    }
    // The manager's selected notes, sent: the carrier e-mail's notifications and the log.
    QString envia(std::initializer_list<int> ids = {})
    {
        QString log;
        abre(9001, [&](TF_eDoc& e) {
            // An empty list leaves the rows under key 1 as they are; otherwise they are replaced
            // by the given ids.
            if (ids.size()) {
                exec("DELETE FROM NORIX.CLAUSULA_IN WHERE CHAVE = 1");
                for (int id : ids)
                    exec("INSERT INTO NORIX.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, :1)", {id});
            }
            // An open dataset keeps the rows it has fetched, so it is closed and opened again to
            // pick up the selection written above.
            e.Q_NFeSelecionada->Close();
            e.Q_NFeSelecionada->Open();
            e.EnviarEmailTransportadora(e.Q_NFeSelecionada);
            log = e.RichProgresso->Lines()->Text();
        });
        return log;
    }
    QList<QVariantList> notificacoes()
    {
        // No join with the attachments here, so this lists carrier messages that have none. Tests
        // read the columns by position.
        return rows("SELECT DESTINATARIO, ASSUNTO, MENSAGEM, REMETENTE, ID_PROCESSO_NOTIFICACAO, TIPO, ENVIADO, TABELA "
                    "FROM NORIX.NOTIFICACAO ORDER BY ID_NOTIFICACAO");
    }
};

// Follows a long selection through the splitting: each message repeats the subject and the opening
// text, lists up to ten invoices, and says at its end when another one follows.
TEST_F(EmailTransportadora, TwentyThreeInvoicesGoInMessagesOfTenTenAndThree)
{
    const QString log = envia();
    const auto n = notificacoes();
    ASSERT_EQ(n.size(), 3);
    const int esperadas[] = {10, 10, 4};   // the load's typing note is listed with the third group
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(n.at(i).at(0).toString(), "cargas@rapidosul.com.br");
        EXPECT_EQ(n.at(i).at(1).toString(), "Carga 300 - ABC1D23");
        const QString m = n.at(i).at(2).toString();
        EXPECT_TRUE(m.startsWith("Transportes Rápido Sul, a Norix Demonstração Ltda liberou:\r\n     Pedido: ")) << m.toStdString();
        // The label appears once per listed invoice, so counting it gives the size of the group.
        EXPECT_EQ(m.count("     Nota: "), esperadas[i]);
        EXPECT_EQ(m.endsWith("CONTINUE..."), i < 2);
        EXPECT_EQ(n.at(i).at(3).toString(), "faturamento@norix.com.br");
        EXPECT_EQ(n.at(i).at(4).toInt(), 12);
        EXPECT_EQ(n.at(i).at(5).toString(), "E");
        // The row is stored as not yet sent; the test goes no further than this queue.
        EXPECT_EQ(n.at(i).at(6).toInt(), 0);
        EXPECT_EQ(n.at(i).at(7).toString(), "NORIX_NFE.NOTA_FISCAL");
    }
    // The first invoice in full: order 800, number 1000, key "4126" followed by id 9500. The
    // weight 1250.5 is shown with a decimal comma, and the total 880 without decimals.
    EXPECT_TRUE(n.at(0).at(2).toString().contains("     Pedido: 800\r\n     Nota: 1000\r\n     Data: 09/03/2026\r\n"
                                                 "     Chave de Acesso: 41269500\r\n     Peso Bruto: 1250,5 Kg \r\n"
                                                 "     Valor Total: R$ 880\r\n\r\n"));
    // The log line is written once per message, not once per load, hence three.
    EXPECT_EQ(log.count("E-mail do Romaneio (300) enviado para Transportadora (Transportes Rápido Sul)."), 3);
    EXPECT_TRUE(log.contains("Envio de email para Transportadora finalizado."));
}

// Separates the silent cases from the reported ones: nothing to announce leaves the log empty,
// while a carrier that wants e-mails but is set up incompletely gets a message in it.
TEST_F(EmailTransportadora, NoneForUnauthorisedInvoicesOrACarrierThatTakesNoEMail)
{
    EXPECT_EQ(envia({9523}), QString());   // the note in typing alone
    EXPECT_TRUE(notificacoes().isEmpty());
    exec("UPDATE NORIX_VEN.TRANSPORTADORA SET ENVIAR_EMAIL_TRANSPORTADORA = 0");
    session_->commit();
    EXPECT_EQ(envia(), QString());
    EXPECT_TRUE(notificacoes().isEmpty());
    // A carrier without a template or an address is told in the log.
    exec("UPDATE NORIX_VEN.TRANSPORTADORA SET ENVIAR_EMAIL_TRANSPORTADORA = 1, ID_AUTO_TEXTO = 99");
    session_->commit();
    // Template 99 does not exist, which has to be reported like a carrier without one.
    EXPECT_TRUE(envia({9500}).contains("Texto de E-mail da Transportadora (Transportes Rápido Sul) não configurado!"));
    // The valid template is restored before the address is removed, so that the address is the
    // only thing lacking.
    exec("UPDATE NORIX_VEN.TRANSPORTADORA SET ID_AUTO_TEXTO = 71");
    exec("DELETE FROM NORIX_VEN.ENTIDADE_EMAIL");
    session_->commit();
    EXPECT_TRUE(envia({9500}).contains("Nenhum e-mail da Transportadora (Transportes Rápido Sul) configurado!"));
    EXPECT_TRUE(notificacoes().isEmpty());
}

} // namespace

namespace {

// Built on GuiTest rather than EDocWindow, so none of the rows above exist here; the test brings
// its own data with DemoHost.
class ExpedicaoHost : public gui::GuiTest {};

// norix-host --loads 9602, "Envia": the typed invoice 1533 goes to the demo's manager, then its
// carrier is told by e-mail and its customer gets the expedition file in its ";" layout.
TEST_F(ExpedicaoHost, TheDemosLoadIsSentAndItsCarrierAndCustomerNotified)
{
    edoctest::DemoHost demo;
    // Registered before the load is sent, because the preview opens during that call and needs an
    // answer waiting.
    user.onModal("TF_Preview", [](ui::TForm&) { return ui::mrCancel; });   // the pallet voucher
    const QString log = demo.romaneios(user, {9602}, [](TF_eDoc& e) { gui::click(*e.btnEnvia); });
    EXPECT_EQ(demo.rows("SELECT SITUACAO FROM NORIX_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 9003"),
              (QList<QVariantList>{{"A"}}));
    EXPECT_TRUE(log.contains("E-mail do Romaneio (9602) enviado para Transportadora (Transportes Rápido Sul Ltda).")) << log.toStdString();
    // The left join keeps the carrier's e-mail, which has no attachment; the inner join used by
    // anexos() would drop it and leave one row instead of two.
    const auto n = demo.rows("SELECT N.DESTINATARIO, N.ASSUNTO, N.MENSAGEM, A.NOME_ARQUIVO, A.ANEXO "
                             "FROM NORIX.NOTIFICACAO N LEFT JOIN NORIX.NOTIFICACAO_ANEXO A "
                             "ON (A.ID_NOTIFICACAO = N.ID_NOTIFICACAO) ORDER BY N.ID_NOTIFICACAO");
    ASSERT_EQ(n.size(), 2) << log.toStdString();
    EXPECT_EQ(n.at(0).at(0).toString(), "cargas@rapidosul.com.br");
    EXPECT_EQ(n.at(0).at(1).toString(), "Carga 9602 - placa RSL4E21");
    EXPECT_TRUE(n.at(0).at(2).toString().contains("     Nota: 1533\r\n")) << n.at(0).at(2).toString().toStdString();
    EXPECT_TRUE(n.at(0).at(3).isNull());
    EXPECT_EQ(n.at(1).at(0).toString(), "nfe@lubrivale.com.br");
    EXPECT_EQ(n.at(1).at(1).toString(), "Expedição do pedido PV-9602");
    EXPECT_EQ(n.at(1).at(3).toString(), "EXPEDICAO_NF1533.txt");
    // The invoice's one item, not the two its order asked for.
    const QStringList linhas = QString::fromUtf8(n.at(1).at(4).toByteArray()).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(linhas.size(), 1) << n.at(1).at(4).toByteArray().toStdString();
    // 1533 is padded to nine digits. The expected date is worked out from today, as the demo's
    // invoice is dated two days back rather than on a fixed day.
    EXPECT_TRUE(linhas.at(0).startsWith("000001533;" + QDate::currentDate().addDays(-2).toString("ddMMyyyy") + ";"))
        << linhas.at(0).toStdString();
    // Decoding as Latin-1 makes the test expect the "ã" as a single byte. The two semicolons in a
    // row show that an empty column keeps its place in the record.
    EXPECT_TRUE(QString::fromLatin1(n.at(1).at(4).toByteArray()).contains("77;Arruela de pressão;000010;;96,9"))
        << linhas.at(0).toStdString();
}

} // namespace
