// The rules of a materials-parameters row carried by the list query: the defaults of a new row,
// the checks on save and the server jobs the saved options switch on and off.
#include "materials/U_Parametros_Materiais.h"

#include "globals/U_NORIX.h"
#include "materials/U_Parametros_Materiais_Detalhe.h"
#include "core/Exceptions.h"
#include "core/TDateTime.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <cmath>

namespace {

// Callers use the result without a test, so each name given here must be a column of the data set.
db::TField* F(db::TDataSet& d, const char* nome) { return d.FieldByName(QLatin1String(nome)); }

// Flags compare their number: NULL counts as 0.
int Inteiro(db::TDataSet& d, const char* nome)
{
    const db::TField* f = F(d, nome);
    return f->IsNull() ? 0 : f->AsInteger();
}

// Only 1 means on. NULL, 0 and any other number count as off.
bool Ligado(db::TDataSet& d, const char* nome) { return Inteiro(d, nome) == 1; }
// Strictly null. Vazio below also counts blank text: a column holding two spaces is not Nulo but
// is Vazio. Which of the two a check uses decides whether blanks get through.
bool Nulo(db::TDataSet& d, const char* nome) { return F(d, nome)->IsNull(); }
bool Vazio(db::TDataSet& d, const char* nome) { return F(d, nome)->AsString().trimmed().isEmpty(); }
// An empty column reads as 0, so limits such as "less than 1" refuse it without a separate test
// for null.
double Numero(db::TDataSet& d, const char* nome) { return F(d, nome)->IsNull() ? 0 : F(d, nome)->AsFloat(); }

// Lines kept as one text, each ended by CR LF, the last one too.
QString Linhas(std::initializer_list<const char*> linhas)
{
    QString texto;
    for (const char* l : linhas)
        texto += QString::fromUtf8(l) + QStringLiteral("\r\n");
    return texto;
}

// Builds a query on the application's database from its SQL lines, not yet opened. Callers set the
// parameters, then open or execute it, and hold it in a core::Owned for the length of one check.
db::TQuery* NovaQuery(core::TComponent* owner, std::initializer_list<QString> linhas)
{
    auto* q = new db::TQuery(owner);
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    for (const QString& l : linhas)
        q->SQL.Add(l);
    return q;
}

// A time of day kept as a fraction of a day, compared as the checks compare it.
double QuatroCasas(double hora) { return std::round(hora * 10000.0) / 10000.0; }

} // namespace

// ---- New row -------------------------------------------------------------------------------------

void TF_Parametros_Materiais::Q_ParametrosAfterInsert(db::TDataSet& DataSet)
{
    // The key is fetched before any default is written, so a failing sequence is met while there
    // is nothing else in the row.
    try {
        F(DataSet, "ID_PARAMETRO_MATERIAIS")
            ->SetAsFloat(U_NORIX::ProximaSequencia(QStringLiteral("NORIX_MAT.SQ_PARAMETRO_MATERIAIS")));
    } catch (...) {
        // Without a key there is no row to edit: the insert is given up, not left half made.
        DataSet.Cancel();
        throw;
    }
    // Several defaults are chosen to agree with ValidaParametros: the attachment size of 5 lies
    // inside its limits, VENCIMENTO_PROXIMO_MES_DIFAL is already 1, and RESSARCIMENTO_AUTOMATICO
    // at N skips the reimbursement checks. The four return options start at 0, so the user has to
    // tick one before a new row can be saved.
    const std::pair<const char*, QVariant> padroes[] = {
        {"imprime_etiqueta_cod_barra", 0}, {"isenta_Ipi", 0}, {"desconto_automatico_custo", 0},
        {"percentual_desconto_custo", 0}, {"utiliza_alcada_minimo", 0}, {"compra_atualiza_tabela_preco", 0},
        {"abatimento_titulo_devolucao", 0}, {"utiliza_devolucao_funcionario", 0},
        {"EMPENHO_OBJETO_COMPRA_DIRETA", QStringLiteral("U")}, {"UTILIZA_LEITURA_CRACHA", 0},
        {"PERMITE_VARIOS_VENCEDORES", 0}, {"IMPRIME_VALE_FUNCIONARIO", 0}, {"CONSIDERA_DESC_OC_NE", 0},
        {"UNICA_SOLICITACAO_COMPRA_MAT", 0}, {"FORMA_GERA_SOLICITACAO_COMPRA", QStringLiteral("O")},
        {"DEVOLUCAO_CONSIDERA_DESCONTO", 0}, {"UTILIZA_NOTIFY_FOLLOW_UP", 0}, {"PERMITE_OBJ_CUSTO_BEM_BAIXADO", 0},
        {"UTILIZA_PROCESSO_WEB", 0}, {"PERMITE_BAIXAR_DIVERGENCIA_NE", 0}, {"MONITORAR_PROCESSA_COMPRA", 0},
        {"REENVIAR_MONITORAR", 0}, {"TAMANHO_MAXIMO_ANEXO", 5}, {"TIPO_TOLERANCIA_PRAZO_PAGTO", QStringLiteral("P")},
        {"GERAR_TITULO_RECEBER", 0}, {"DIAS_VENCIMENTO", 0}, {"METODO_CALC_PRAZO_ENTREGA_OC", QStringLiteral("E")},
        {"IMPRIME_PRAZO_PGTO_OC", QStringLiteral("D")}, {"GERA_ADIANTAMENTO_DEVOLUCAO", 0},
        {"PERMITE_ALTERAR_DEV_FINANCEIRA", 0}, {"GERAR_OCORRENCIA", 0}, {"ENVIA_NOTIF_PRAZO_ENTREGA", 0},
        {"NOTIF_SOLICITACAO_APROVADA", 0}, {"NOTIF_PROCESSO_LIBERADO", 0}, {"NOTIF_NOTAENTRADA_FECHADA", 0},
        {"GERA_RESERVA_PREVENTIVA", 0}, {"DIAS_EXECUCAO_RESERVA", 0}, {"UTILIZA_WORKFLOW_PRODUTOS", 0},
        {"UTILIZA_NORMATIVA_BRC", 0}, {"BRC_CONTROLE_QUALIDADE", 0}, {"FORMATO_CONDICAO_PAGAMENTO", 0},
        {"MARCAR_AUTO_NOTA_ENTRADA_DIFAL", 0}, {"GERAR_TITULO_PAGAR_DIFAL", 0},
        {"BUSCA_TIPO_IMPOSTO_DIFAL", QStringLiteral("N")}, {"PREFIXO_DOCUMENTO_DIFAL", QStringLiteral("DIFAL NF:")},
        {"DIA_VENCIMENTO_DIFAL", 10}, {"FATO_GERADOR_VENCIMENTO_DIFAL", QStringLiteral("C")},
        {"VENCIMENTO_PROXIMO_MES_DIFAL", 1}, {"ANTECIPA_VENCIMENTO_DIFAL", 0}, {"CODIGO_BARRAS_SAIDA_MATERIAL", 0},
        {"BLOQUEAR_REQUISI_ERRO_LEITURA", 0}, {"ATIVA_VALIDACAO_PAGAMENTO_OC", 0},
        {"RESSARCIMENTO_AUTOMATICO", QStringLiteral("N")}, {"DIAS_VENCIMENTO_RESSARCIMENTO", 0},
        // 1, the value the list query and the save give a row without one: a new row reads as the
        // stored rows do, and the reimbursement's own switch sets the same.
        {"VENCIMENTO_PROXIMO_MES", 1}, {"ATIVAR_ALCADAS_COMPRAS", 0}, {"DEVOLUCAO_ENTRADA_BOLETO", 0},
    };
    for (const auto& [coluna, valor] : padroes)
        F(DataSet, coluna)->SetValue(valor);
    SetValorDefaultEMail(DataSet);
    SetValorDefaultWeb(DataSet);
    SetValorDefaultEMailOC(DataSet);
}

// Writes the default subject and text of the quotation mail over whatever the row holds. The
// process number mark is stored as it stands; nothing here fills it in.
void TF_Parametros_Materiais::SetValorDefaultEMail(db::TDataSet& DataSet)
{
    F(DataSet, "formato_assunto_mail")
        ->SetAsString(QStringLiteral("Referente ao Pedido de Cotação do Processo de Compra <numero_processo>"));
    F(DataSet, "formato_mensagem_mail")
        ->SetAsString(Linhas({"", "Prezado Fornecedor", "", "Segue e-mail com o arquivo COTACAO.XLS anexado referente ao",
                              "Pedido de Cotação do Processo de Compra <numero_processo>"}));
}

// The same for the web invitation, whose text carries more marks, among them the quotation link
// and the buyer's name and mail. They too are stored unfilled, so their spelling is part of the
// stored text.
void TF_Parametros_Materiais::SetValorDefaultWeb(db::TDataSet& DataSet)
{
    F(DataSet, "formato_assunto_web")
        ->SetAsString(QStringLiteral("Referente ao Convite de Cotação do Processo de Compra <numero_processo>"));
    F(DataSet, "formato_mensagem_web")
        ->SetAsString(Linhas({"", "Prezado Fornecedor", "", "Você foi convidado a participar da cotação No. <numero_processo>", "",
                              "Para digitar os preços e as condições comerciais, clique no link abaixo:", "<link_cotacao>", "",
                              "Em caso de primeiro acesso ou esquecimento de senha, na página inicial encontrará as instruções.",
                              "", "Atenciosamente, ", "", "", "<nome_comprador>", "<razao_social_empresa>",
                              "<e_mail_comprador>", "<fone_empresa>"}));
}

// The same for the purchase order mail. Its subject carries the mark of the purchase process while
// its text carries that of the order.
void TF_Parametros_Materiais::SetValorDefaultEMailOC(db::TDataSet& DataSet)
{
    F(DataSet, "assunto_mail_ordem_compra")->SetAsString(QStringLiteral("Referente ao Processo de Compra <numero_processo>"));
    F(DataSet, "mensagem_mail_ordem_compra")
        ->SetAsString(Linhas({"", "Prezado Fornecedor", "", "Segue e-mail com o arquivo ORDEM_COMPRA.PDF anexado referente a",
                              "Ordem de Compra <numero_ordem_compra>"}));
}

// ---- Checks on save ------------------------------------------------------------------------------

namespace {

// A refused check: its message, the tab and the control that show what to correct, and the
// silent abort that rolls the save back.
struct Recusa {
    // Null when a row is saved without the editor open. The check is then still refused with its
    // message, and only the moves to a tab and a control are left out.
    TF_Parametros_Materiais_Detalhe* detalhe;

    // Since this does not return, the code after a refused check can count on the tested condition
    // without an else.
    [[noreturn]] void operator()(const QString& mensagem, ui::TMsgDlgType tipo, const char* controle = nullptr,
                                 ui::TTabSheet* aba = nullptr, bool seleciona = false) const
    {
        ui::MessageDlg(mensagem, tipo, {ui::mbOK});
        // The tab is shown before the control is tried: a control on a hidden page cannot take the
        // focus, and CanFocus would then skip it. A check that names no tab moves the focus only
        // if its control is already reachable.
        if (detalhe && aba)
            detalhe->PageControl1->SetActivePage(aba);
        if (detalhe && controle) {
            if (auto* c = detalhe->Find<ui::TWinControl>(QLatin1String(controle)); c && c->CanFocus()) {
                c->SetFocus();
                // Used for the attachment size, so that the next key typed replaces the refused
                // value. Controls that are not edits are only focused.
                if (seleciona)
                    if (auto* edit = dynamic_cast<ui::TCustomEdit*>(c))
                        edit->SelectAll();
            }
        }
        // Q_ParametrosBeforePost catches this exception on its way out, puts the job numbers back
        // and lets it go on.
        core::Abort();
    }
};

// ID_ENTIDADE of an agent or employee, read as the text it shows and then as a number: a code
// without an entity stops the save with the conversion's error.
double IdEntidade(const QString& tabela, const QString& colunaChave, double codigo)
{
    const QVariant id = U_NORIX::BuscaValorCampo(tabela, QStringLiteral("ID_ENTIDADE"), colunaChave, QString(), codigo);
    const QString texto = id.isNull() || !id.isValid() ? QString() : id.toString();
    bool ok = false;
    const double numero = texto.trimmed().toDouble(&ok);
    // A code that finds no entity leaves the text empty, which does not convert. The number 0 is
    // not used in its place, so EntidadeAtiva is never asked here about an entity that was not
    // found.
    if (!ok)
        throw core::EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(texto));
    return numero;
}

} // namespace

void TF_Parametros_Materiais::Q_ParametrosBeforePost(db::TDataSet& DataSet)
{
    // The job steps change the row's job numbers while the server work they stand for is undone by
    // the rollback of a refused save; the numbers go back with it, so that no job is left running
    // that the row no longer knows of.
    const char* const numerosJob[] = {"NUMERO_JOB_CANCELAMENTO_REQ", "NUMERO_JOB_PRAZO_ENTREGA", "NUMERO_JOB_RESERVA"};
    // Emptied at the start of each save. Q_ParametrosAfterPost fills it only when it creates or
    // drops the monitoring job, so a message of an earlier save cannot be shown for this one.
    MensagemMonitoramento.clear();
    QVariantList antes;
    // Kept before the first check, because the job steps inside ValidaParametros write to these
    // columns.
    for (const char* c : numerosJob)
        antes << F(DataSet, c)->Value();
    try {
        ValidaParametros(DataSet);
    } catch (...) {
        // antes holds one value per name in the same order, so the index pairs them. The catch
        // takes in the silent abort of a refused check as well as database and conversion errors.
        for (int i = 0; i < int(std::size(numerosJob)); ++i)
            F(DataSet, numerosJob[i])->SetValue(antes[i]);
        throw;
    }
}

// Runs the numbered checks in order and stops at the first that fails. Some steps also change the
// row, and three of them schedule jobs on the server between the checks. A later check can
// therefore still refuse a save whose job work is done, which is why that work has to share the
// save's transaction and why the caller restores the job numbers.
void TF_Parametros_Materiais::ValidaParametros(db::TDataSet& DataSet)
{
    TF_Parametros_Materiais_Detalhe* d = Detalhe;
    const Recusa recusa{d};
    const auto info = ui::mtInformation;
    const auto aviso = ui::mtWarning;
    const auto erro = ui::mtError;

    // 1. The material label layout must be active.
    if (const QString layout = F(DataSet, "ID_LAYOUT_ETQ_MATERIAL")->AsString(); !layout.trimmed().isEmpty()
        && U_NORIX::LayoutExportacaoAtivo(F(DataSet, "ID_LAYOUT_ETQ_MATERIAL")->AsFloat()) == 0)
        recusa(QStringLiteral("O Layout (") + layout + QStringLiteral(") encontra-se inativo! Por favor, verifique! "), erro,
               "DBEdit18");

    // 2. The company's name and the movement codes as the editor shows them. The company list is
    // put on the row's company first: its current row need not be the one being saved.
    if (d) {
        // With the company list closed, the code empty or the company not found, Razao_Social
        // keeps the value the row already has.
        if (d->Q_Empresa->Active() && !Nulo(DataSet, "CODIGO_EMPRESA")
            && d->Q_Empresa->Locate(QStringLiteral("codigo_empresa"), F(DataSet, "CODIGO_EMPRESA")->Value()))
            F(DataSet, "Razao_Social")->SetValue(d->Q_Empresa->FieldByName(QStringLiteral("Nome"))->Value());
        const std::pair<const char*, const char*> codigos[] = {{"Requisicao_Saida", "DBEdit2"},
                                                                {"Aplicacao_Direta", "DBEdit3"},
                                                                {"Entrada_Balanco", "DBEdit4"},
                                                                {"Devolucao_entrada", "DBEdit9"}};
        // The text on screen is taken over even if the edit has not yet passed it to the row. An
        // emptied edit stores empty text, and an edit not found on the form leaves its column
        // alone.
        for (auto [coluna, edit] : codigos)
            if (auto* e = d->Find<ui::TDBEdit>(QLatin1String(edit)))
                F(DataSet, coluna)->SetAsString(e->Text().trimmed());
    }

    // 3-8. Mandatory columns.
    const std::tuple<const char*, const char*, const char*> obrigatorios[] = {
        {"CODIGO_EMPRESA", "Empresa Deve Ser Informada !", "DBLookupComboBox1"},
        {"PORTA_IMPRESSAO_ETIQUETAS", "Porta Impressão Etiquetas Deve Ser Informado !", "DBComboBox1"},
        {"DIAS_FUTUROS_ESTOQUE", "Dias Futuros Estoque Deve Ser Informado !", "DBEdit7"},
        {"TIPO_MOV_DEVOLUCAO_ENTRADA", "Devolução Nota Entrada Deve Ser Informado !", "DBEdit10"},
        {"TIPO_MOV_CANCEL_DEVOL_ENTRADA", "Cancelamento Dev. N. Entrada Deve Ser Informado !", "DBEdit11"},
        {"TIPO_MOV_CANCEL_DEVOL_SAIDA", "Cancelamento Dev. N. Saída Deve Ser Informado !", "DBEdit12"},
    };
    // Tests for null only, so 0 is accepted, for instance for DIAS_FUTUROS_ESTOQUE. The order of
    // the table is the order in which the user meets the messages.
    for (auto [coluna, mensagem, controle] : obrigatorios)
        if (Nulo(DataSet, coluna))
            recusa(QString::fromUtf8(mensagem), info, controle);

    // 9. At least one financial treatment of returns.
    const bool adiantamento = Ligado(DataSet, "GERA_ADIANTAMENTO_DEVOLUCAO");
    // This and the three flags beside it are read once and used again further down, for the
    // default codes, for the settlement type and for the columns each treatment requires.
    const bool abatimento = Ligado(DataSet, "ABATIMENTO_TITULO_DEVOLUCAO");
    const bool titulo = Ligado(DataSet, "GERAR_TITULO_RECEBER");
    const bool ocorrencia = Ligado(DataSet, "GERAR_OCORRENCIA");
    if (!adiantamento && !abatimento && !titulo && !ocorrencia)
        recusa(QStringLiteral("Atenção! É obrigatório marcar ao menos uma opção para Devolução Financeira. Por favor verifique."),
               erro);

    // 10. The default treatments: chosen when they may change per return, else the first option on.
    if (Ligado(DataSet, "PERMITE_ALTERAR_DEV_FINANCEIRA")) {
        // Both defaults have to be chosen here, since the code does not pick one for the user when
        // the treatment may change per return.
        if (Vazio(DataSet, "DEVOLUCAO_FINANCEIRA_DEFAULT"))
            recusa(QStringLiteral("Atenção! É obrigatório informar a Devolução Financeira Default Suprimentos. Por favor verifique."),
                   erro);
        if (Vazio(DataSet, "DEVOLUCAO_MT_PRIMA_DEFAULT"))
            recusa(QStringLiteral("Atenção! É obrigatório informar a Devolução Financeira Default Matéria-Prima. Por favor verifique."),
                   erro);
    } else {
        // Takes the first option on, in the order AD, AB, TR, OC: with the abatement and the title
        // both on the result is AB. The check above has already refused a row with none on, so the
        // final null is not reached.
        const QVariant padrao = adiantamento ? QVariant(QStringLiteral("AD"))
                              : abatimento   ? QVariant(QStringLiteral("AB"))
                              : titulo       ? QVariant(QStringLiteral("TR"))
                              : ocorrencia   ? QVariant(QStringLiteral("OC"))
                                             : QVariant();
        // Both columns receive the same code, replacing whatever the editor had proposed.
        F(DataSet, "DEVOLUCAO_FINANCEIRA_DEFAULT")->SetValue(padrao);
        F(DataSet, "DEVOLUCAO_MT_PRIMA_DEFAULT")->SetValue(padrao);
    }

    // 11-12. Settlement type of the abatement.
    if (Nulo(DataSet, "CODIGO_BAIXA_DEVOLUCAO")) {
        // Without a code there is nothing to describe, so the old description is emptied with it.
        F(DataSet, "TIPO_BAIXA")->SetAsString(QString());
    } else {
        // Looked up to learn whether the code exists, and this is done with the abatement off as
        // well. The description found is not copied to the row.
        const QVariant descricao = U_NORIX::BuscaValorCampo(QStringLiteral("NORIX_FIN.TIPO_BAIXA"), QStringLiteral("DESCRICAO"),
                                                            QStringLiteral("CODIGO_TIPO_BAIXA"), QString(),
                                                            F(DataSet, "CODIGO_BAIXA_DEVOLUCAO")->Value());
        if (descricao.isNull() || !descricao.isValid())
            recusa(QStringLiteral("Tipo Baixa Inválido !"), info, "edtTipoBaixa");
    }
    // An empty code is refused only when the abatement needs it; a filled one has passed the
    // lookup above.
    if (abatimento && Nulo(DataSet, "CODIGO_BAIXA_DEVOLUCAO"))
        recusa(QStringLiteral("Tipo Baixa Deve Ser Informado !"), info, "edtTipoBaixa");

    // 13-14.
    if (Ligado(DataSet, "CANCELAR_REQUISICAO_AUTOMATIC") && Inteiro(DataSet, "DIAS_REQUISICAO") < 1)
        recusa(QStringLiteral("Informe os dados corretamente ! Informe o campo \"Dias\" maior que zero \"0\" !"), info, "DBEdit20");
    if (Ligado(DataSet, "UTILIZA_NOTIFY_FOLLOW_UP") && Nulo(DataSet, "ID_AUTO_TEXTO_FOLLOW_UP"))
        recusa(QStringLiteral("Auto Texto para Follow-Up não foi informado!"), aviso, "edtAutoTextoFollowUP");

    // 15. The balance exit must be an exit movement.
    if (!Nulo(DataSet, "saida_balanco")) {
        // Selects a row only if the movement exists and its operacao is S.
        core::Owned<db::TQuery> q(NovaQuery(this, {QStringLiteral(" select 1 saida "),
                                                   QStringLiteral("   from norix_mat.tipo_movimentacao "),
                                                   QStringLiteral("  where codigo_tipo_movimentacao = :codigo_tipo_movimentacao "),
                                                   QStringLiteral("    and operacao = 'S'")}));
        q->ParamByName(QStringLiteral("codigo_tipo_movimentacao"))->SetAsFloat(F(DataSet, "saida_balanco")->AsFloat());
        q->Open();
        // The field of an empty result reads as 0, so an unknown code and a movement that is not
        // an exit are refused alike, with the same message.
        if (q->FieldByName(QStringLiteral("saida"))->AsInteger() == 0) {
            ui::Application->MessageBox(QStringLiteral("Tipo de movimentação não permitido! Informe um tipo de movimentação de saída!"),
                                        QStringLiteral("Atenção"), ui::MB_OK | ui::MB_ICONWARNING);
            // This message goes through the application's own box and not through recusa, so the
            // abort has to be raised here. No control is focused.
            core::Abort();
        }
    }

    // 16-20. Sales defaults of the return invoice, looked up by what the user typed.
    struct Busca {
        // The row column with the typed code. When it is null the lookup is skipped and the
        // columns it would fill stay as they are.
        const char* codigo;
        std::initializer_list<const char*> sql;
        const char* parametro;
        // Binds the code as text instead of as a number. Of the entries below only the payment
        // condition needs this.
        bool texto;
        std::initializer_list<std::pair<const char*, const char*>> copia;   // result column -> row column
        const char* mensagem;
        // The row columns to empty when nothing is found. The caller restores only the job numbers
        // after a refusal, so these stay empty and no old description remains beside a code that
        // has no match.
        std::initializer_list<const char*> limpa;
    };
    // For the price table and the payment condition the user types a number or code, while the row
    // also keeps the sequential key; the copy list brings that key over together with the
    // description.
    const Busca buscas[] = {
        {"SEQUENCIAL_CATEGORIA_DEV",
         {"SELECT CP.SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO FROM NORIX_VEN.CATEGORIA_PEDIDO CP WHERE CP.SEQUENCIAL_CATEGORIA_PEDIDO = :SEQUENCIAL_CATEGORIA_PEDIDO"},
         "SEQUENCIAL_CATEGORIA_PEDIDO", false, {{"DESCRICAO", "DESCRICAO_CATEGORIA_DEV"}},
         "ATENÇÃO! Categoria Saída não localizada. Por favor verifique.", {"DESCRICAO_CATEGORIA_DEV"}},
        {"CODIGO_REPRESENTANTE_DEV",
         {"SELECT RP.CODIGO_REPRESENTANTE, RP.RAZAO_SOCIAL FROM NORIX_FIN.REPRESENTANTE RP WHERE RP.CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE"},
         "CODIGO_REPRESENTANTE", false, {{"RAZAO_SOCIAL", "RAZAO_SOCIAL_AGENTE"}},
         "ATENÇÃO! Agente não encontrado. Por favor verifique.", {"RAZAO_SOCIAL_AGENTE"}},
        {"NUMERO_TABELA_DEV",
         {"SELECT TP.SEQUENCIAL_TABELA_PRECO, TP.NUMERO_TABELA, TP.DESCRICAO", "  FROM NORIX_VEN.TABELA_PRECO TP ",
          " WHERE TP.NUMERO_TABELA = :NUMERO_TABELA"},
         "NUMERO_TABELA", false, {{"DESCRICAO", "DESC_TABELA_DEV"}, {"SEQUENCIAL_TABELA_PRECO", "SEQUENCIAL_TABELA_PRECO_DEV"}},
         "ATENÇÃO! Tabela Preço não localizada. Por favor verifique.", {"DESC_TABELA_DEV", "SEQUENCIAL_TABELA_PRECO_DEV"}},
        {"CODIGO_CONDICAO_PAGTO_DEV",
         {"SELECT CP.CODIGO_CONDICAO_PAGAMENTO, CP.SEQUENCIAL_CONDICAO_PAGAMENTO, CP.DESCRICAO ",
          "  FROM NORIX_VEN.CONDICAO_PAGAMENTO CP ", " WHERE CP.CODIGO_CONDICAO_PAGAMENTO = :CODIGO_CONDICAO_PAGAMENTO"},
         "CODIGO_CONDICAO_PAGAMENTO", true,
         {{"SEQUENCIAL_CONDICAO_PAGAMENTO", "SEQUENCIAL_CONDICAO_PAGTO_DEV"}, {"DESCRICAO", "DESC_CONDICAO_PAGTO_DEV"}},
         "ATENÇÃO! Condição Pagamento não localizado. Por favor verifique.",
         {"SEQUENCIAL_CONDICAO_PAGTO_DEV", "DESC_CONDICAO_PAGTO_DEV"}},
        {"ID_ESPECIE_COBRANCA_DEV",
         {"SELECT EC.ID_ESPECIE_COBRANCA, EC.DESCRICAO ", "  FROM NORIX_FIN.ESPECIE_COBRANCA EC ",
          " WHERE EC.ID_ESPECIE_COBRANCA = :ID_ESPECIE_COBRANCA"},
         "ID_ESPECIE_COBRANCA", false, {{"DESCRICAO", "DESC_ESPECIE_COBRANCA_DEV"}},
         "ATENÇÃO! Espécie Cobrança não localizado. Por favor verifique.", {"DESC_ESPECIE_COBRANCA_DEV"}},
    };
    for (const Busca& b : buscas) {
        if (Nulo(DataSet, b.codigo))
            continue;
        core::Owned<db::TQuery> q(new db::TQuery(this));
        q->SetDatabaseName(QStringLiteral("Data_Base"));
        for (const char* l : b.sql)
            q->SQL.Add(QString::fromUtf8(l));
        if (b.texto)
            q->ParamByName(QLatin1String(b.parametro))->SetAsString(F(DataSet, b.codigo)->AsString());
        else
            q->ParamByName(QLatin1String(b.parametro))->SetAsFloat(F(DataSet, b.codigo)->AsFloat());
        q->Open();
        // The columns are emptied before the refusal, because recusa does not come back.
        if (q->IsEmpty()) {
            for (const char* c : b.limpa)
                F(DataSet, c)->Clear();
            recusa(QString::fromUtf8(b.mensagem), aviso);
        }
        // Copies from the row the query stands on after opening, which is the first one if several
        // should match.
        for (auto [de, para] : b.copia)
            F(DataSet, para)->SetValue(q->FieldByName(QLatin1String(de))->Value());
    }

    // 21. The referenced invoice's movement: an entry whose species weighs on cost.
    if (!Nulo(DataSet, "TIPO_MOV_NOTA_REFERENCIADA")) {
        // Joins the movement with its species, because whether it weighs on cost is held by the
        // species while operation and classification belong to the movement.
        core::Owned<db::TQuery> q(NovaQuery(
            this, {QStringLiteral("Select /*PRG #4773*/ es.Incide_valor_custo, tm.operacao, tm.Descricao, tm.classificacao "
                                  "from norix_mat.tipo_movimentacao tm, norix_mat.especie es "),
                   QStringLiteral(" Where es.codigo_especie = tm.codigo_especie "),
                   QStringLiteral(" And tm.codigo_tipo_movimentacao = :codigo_tipo_movimentacao ")}));
        q->ParamByName(QStringLiteral("codigo_tipo_movimentacao"))
            ->SetAsInteger(F(DataSet, "TIPO_MOV_NOTA_REFERENCIADA")->AsInteger());
        q->Open();
        if (!q->IsEmpty()) {
            // The three conditions must hold together. A movement with operacao S is refused even
            // if its species weighs on cost. Only an accepted movement has its description copied
            // to the row.
            if (q->FieldByName(QStringLiteral("Incide_valor_custo"))->AsString() == QLatin1String("1")
                && q->FieldByName(QStringLiteral("Operacao"))->AsString() == QLatin1String("E")
                && q->FieldByName(QStringLiteral("classificacao"))->AsString() == QLatin1String("E"))
                F(DataSet, "desc_tipo_movimento_ref")->SetValue(q->FieldByName(QStringLiteral("descricao"))->Value());
            else
                recusa(QStringLiteral("É necessário informar um tipo de movimentação que na Espécie incida valor no custo e a "
                                      "\"Operação\" seja de \"Entrada\" !"),
                       erro);
        }
    }

    // 22-24. Web purchase process.
    if (Ligado(DataSet, "UTILIZA_PROCESSO_WEB")) {
        if (Nulo(DataSet, "ID_AUTO_TEXTO_PROCESSO_WEB"))
            recusa(QStringLiteral("Auto Texto para Processo WEB não foi informado!"), aviso, "edtAutoTextoProcessoWEB");
        // The description beside the auto text in the editor tells whether the number typed
        // belongs to a usable text: an empty caption means it does not. Without the editor this
        // test is left out and only the null test above applies.
        auto* nome = d ? d->Find<ui::TDBText>(QStringLiteral("txtAutoTextoProcessoWEB")) : nullptr;
        if (nome && nome->Caption().isEmpty())
            recusa(QStringLiteral("Auto Texto não é valido para o Processo WEB. Por favor verifique!"), aviso,
                   "edtAutoTextoProcessoWEB");
        if (Nulo(DataSet, "URL_PROCESSO_WEB"))
            recusa(QStringLiteral("Link para Processo WEB não foi informado!"), aviso, "edtLinkProcessoWEB");
    }

    // 25-31. Purchase monitoring.
    if (Ligado(DataSet, "MONITORAR_PROCESSA_COMPRA")) {
        if (Nulo(DataSet, "ID_AUTO_TEXTO_MONITORAR"))
            recusa(QStringLiteral("O campo Auto Texto não foi informado. Por favor, verifique."), aviso, "DBEAutoTextoMonitorar");
        const std::tuple<const char*, const char*, const char*> horas[] = {
            {"QTD_HORAS_SOLICITACAO_URGENTE", "Qtde. Horas Solicitação Urgente", "dbeQtdHrSolicitaUrgente"},
            {"QTD_HORAS_SOLICITACAO_NORMAL", "Qtde. Horas Solicitação Normal", "dbeQtdHrSolicitaNormal"},
            {"QTD_HORAS_PROCESSO_COMPRA", "Qtde. Horas Processo Compra", "dbeQtdHrProcessoCompra"},
            {"QTD_HORAS_REQUISICAO_MATERIAL", "Qtde. Horas Requisição Material", "dbeQtdHrRequisicaoMaterial"},
        };
        // Reads an empty column as 0, so a missing amount gets the same message as one that is too
        // small. 0.5 is refused and 1 passes.
        const auto qtdHoras = [&](const char* campo, const char* rotulo, const char* controle) {
            if (Numero(DataSet, campo) < 1)
                recusa(QStringLiteral("O campo ") + QString::fromUtf8(rotulo)
                           + QStringLiteral(" não pode ser menor que 1. Por favor, verifique."),
                       aviso, controle);
        };
        for (auto [campo, rotulo, controle] : horas)
            qtdHoras(campo, rotulo, controle);
        // The resend hours matter only while resending is on; otherwise whatever the column holds
        // is accepted.
        if (Ligado(DataSet, "REENVIAR_MONITORAR"))
            qtdHoras("QTD_HORAS_REENVIO_MONITORAR", "Qtde. Horas Reenvio", "dbeQtdHrReenvio");
        if (Vazio(DataSet, "EMAIL_DESTINATARIO"))
            recusa(QStringLiteral("O campo e-mail Destinatário deve estar preenchido. Por favor, verifique."), aviso,
                   "dbeMonitorarEmailDest");
    }

    // 32-33. Attachment size of quotations, in megabytes.
    if (Numero(DataSet, "TAMANHO_MAXIMO_ANEXO") <= 0)
        recusa(QStringLiteral("Tamanho do anexo não pode ser menor ou igual a 0 Mb!"), aviso, "edtTamanhoAnexo", nullptr, true);
    // Together with the check above this allows sizes over 0 and up to 100 inclusive. An empty
    // size counts as 0 and is refused there. Both refusals select the text for retyping.
    if (Numero(DataSet, "TAMANHO_MAXIMO_ANEXO") > 100)
        recusa(QStringLiteral("Tamanho do anexo não pode ser maior que 100 Mb!"), aviso, "edtTamanhoAnexo", nullptr, true);

    // 34. The tolerance is entered as a percentage or as days and stored once.
    F(DataSet, "VALOR_TOLERANCIA_PRAZO_PAGTO")
        ->SetValue(F(DataSet, "TIPO_TOLERANCIA_PRAZO_PAGTO")->AsString() == QLatin1String("P")
                       ? F(DataSet, "PERC_TOLERANCIA_PRAZO_PAGTO")->Value()
                       : F(DataSet, "DIAS_TOLERANCIA_PRAZO_PAGTO")->Value());

    // 35-37. Agents and the automatic request's employee must be active entities.
    const QString agenteInativo =
        QStringLiteral("Atenção! Esse Agente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ");
    // A code of 0 or null means no agent, and it has to be skipped before the lookup, since
    // IdEntidade raises an error for a code without an entity.
    for (const char* agente : {"CODIGO_REPRESENTANTE_TIT", "CODIGO_REPRESENTANTE_DEV"})
        if (Numero(DataSet, agente) != 0
            && U_NORIX::EntidadeAtiva(IdEntidade(QStringLiteral("NORIX_FIN.REPRESENTANTE"), QStringLiteral("CODIGO_REPRESENTANTE"),
                                                 Numero(DataSet, agente)))
                   == 0)
            recusa(agenteInativo, erro);
    // The same order as for the agents: first the test for 0, then the employee's entity, then
    // whether that entity is active.
    if (Numero(DataSet, "USUARIO_SOLICITACAO_AUTOMATICA") != 0
        && U_NORIX::EntidadeAtiva(IdEntidade(QStringLiteral("NORIX_RH.FUNCIONARIO"), QStringLiteral("CODIGO_FUNCIONARIO"),
                                             Numero(DataSet, "USUARIO_SOLICITACAO_AUTOMATICA")))
               == 0)
        recusa(QStringLiteral("Atenção! Esse Funcionário encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "),
               erro);

    // 38-49. What each financial treatment needs.
    const auto exige = [&](bool ligado, const char* coluna, const char* opcao, const char* campo) {
        // With the title option on and CODIGO_INDICE_TIT null, the message names "Gerar Título
        // Receber" as the option and "Moeda" as the field to fill. No control is given, so the
        // message alone tells the user where to look.
        if (ligado && Nulo(DataSet, coluna))
            recusa(QStringLiteral("Atenção! Ao marcar o campo ") + QString::fromUtf8(opcao)
                       + QStringLiteral(" deve ser preenchido o campo ") + QString::fromUtf8(campo)
                       + QStringLiteral(". Verifique!"),
                   erro);
    };
    exige(titulo, "CODIGO_EMPRESA_LOCAL_TIT", "Gerar Título Receber", "Empresa Local");
    exige(titulo, "CODIGO_INDICE_TIT", "Gerar Título Receber", "Moeda");
    exige(titulo, "CODIGO_CONTA_CONTABIL_TIT", "Gerar Título Receber", "Conta Contabil");
    exige(titulo, "ID_ESPECIE_COBRANCA_TIT", "Gerar Título Receber", "Espécie de Cobrança");
    exige(titulo, "SEQUENCIAL_ESPECIE_TITULO_TIT", "Gerar Título Receber", "Espécie Título");
    exige(titulo, "CODIGO_REPRESENTANTE_TIT", "Gerar Título Receber", "Agente");
    exige(adiantamento, "CODIGO_EMPRESA_LOCAL_ADTO", "Gerar Adiantamento", "Empresa Local");
    exige(adiantamento, "CODIGO_ESPECIE_ADTO", "Gerar Adiantamento", "Espécie Título");
    exige(adiantamento, "CODIGO_TIPO_BAIXA_ADTO", "Gerar Adiantamento", "Tipo Baixa");
    exige(adiantamento, "CONTA_CONTABIL_ADTO", "Gerar Adiantamento", "Conta Conbábil");
    // The cost object is asked for only when POSSUI_CENTRO_CUSTO_ADTO is 1 as well; with the
    // advance alone it may stay empty.
    exige(adiantamento && Ligado(DataSet, "POSSUI_CENTRO_CUSTO_ADTO"), "CODIGO_OBJETO_CUSTO_ADTO", "Gerar Adiantamento",
          "Objeto Custo");
    exige(ocorrencia, "ID_OCORRENCIA_DEVOLUCAO", "Gerar Ocorrência", "Ocorrência");

    // 50-54. A notification sends its auto text.
    const std::tuple<const char*, const char*, const char*> notificacoes[] = {
        {"ENVIA_NOTIF_PRAZO_ENTREGA", "ID_AUTO_TEXTO_PRAZO_ENTREGA", "DBEditautoenviarnot"},
        {"NOTIF_SOLICITACAO_APROVADA", "ID_AUTO_TEXTO_SOL_APROVADA", "DBEditliaprovada"},
        {"NOTIF_PROCESSO_LIBERADO", "ID_AUTO_TEXTO_PROC_LIBERADO", "DBEditocaprovada"},
        {"NOTIF_COMPRA_APROVADA", "ID_AUTOTEXTO_COMPRAAPROVADA", "dbdtocaprovada"},
        {"NOTIF_NOTAENTRADA_FECHADA", "ID_AUTO_TEXTO_NOTA_FECHADA", "DBEditnot"},
    };
    // The five notifications share one message, so the control that receives the focus is what
    // shows which auto text is missing.
    for (auto [opcao, autoTexto, controle] : notificacoes)
        if (Ligado(DataSet, opcao) && Nulo(DataSet, autoTexto))
            recusa(QStringLiteral("Ao marcar opção de envio de notificação, o auto texto se torna obrigatório!"), aviso, controle);

    // 55-56. Hours of the per-company jobs.
    if (Ligado(DataSet, "ENVIA_NOTIF_PRAZO_ENTREGA")
        && (Nulo(DataSet, "HR_EXECUCAO_PRAZO_ENTREGA")
            || F(DataSet, "HR_EXECUCAO_PRAZO_ENTREGA")->AsString().trimmed() == QLatin1String(":")))
        recusa(QStringLiteral("Ao marcar opção de envio de \"Enviar Notificação Prazo Entrega\", o Horário Execução torna-se obrigatório!"),
               aviso, "edtHoraPrazo");
    // A null hour reads as empty text, so this catches it. HoraJobSai leaves the column null for
    // an empty mask or an unreadable hour.
    if (Ligado(DataSet, "CANCELAR_REQUISICAO_AUTOMATIC") && F(DataSet, "HR_EXECUCAO_CANCELAMENTO_REQ")->AsString().isEmpty())
        recusa(QStringLiteral("Ao marcar opção \"Cancelar Requisições Pendentes\", o Horário Execução torna-se obrigatório!"), aviso,
               "edtHoraExecCancelaRequisicoes");

    // 57.
    AgendarJobCancelamentoRequisicoes(DataSet);

    // 58-60. Reserve of materials for preventive maintenance.
    if (Ligado(DataSet, "GERA_RESERVA_PREVENTIVA")) {
        // Common beginning of the three messages below; each adds the field that is missing.
        const QString opcao = QStringLiteral("Ao marcar a opção \"Gerar Reserva Materiais para Execução Preventivas\", ");
        if (Nulo(DataSet, "ALMOXARIFADO_RESERVA"))
            recusa(opcao + QStringLiteral("o Almoxarifado para Reservas torna-se obrigatório!"), aviso, "edtAlmoxarifadoReserva");
        // 0 days is a valid entry here, unlike in the cancelling of requests, where the days must
        // be at least 1. Only a null or negative number is refused.
        if (Nulo(DataSet, "DIAS_EXECUCAO_RESERVA") || F(DataSet, "DIAS_EXECUCAO_RESERVA")->AsFloat() < 0)
            recusa(opcao + QStringLiteral("o campo de Dias para Reservas torna-se obrigatório!"), aviso, "edtDiasExecucaoReserva");
        if (Nulo(DataSet, "HR_EXECUCAO_RESERVA") || F(DataSet, "HR_EXECUCAO_RESERVA")->AsString() == QLatin1String(":"))
            recusa(opcao + QStringLiteral("o Horário Execução torna-se obrigatório!"), aviso, "edtHoraExecucaoJobReserva");
    }

    // 61.
    AgendarJobPrazoEntrega(DataSet);
    // Has to come after checks 58-60, because it creates the job from the hour in the row and
    // needs it to be there. It may also ask the user a question, and a No ends the save.
    AgendarJobReservaPreventiva(DataSet);

    // 62-66. Block reasons of the product workflow.
    if (!Ligado(DataSet, "UTILIZA_WORKFLOW_PRODUTOS")) {
        // Only the two IDs are emptied here; the editor clears their descriptions when the user
        // unticks the option.
        F(DataSet, "ID_MOTIVO_INATIVAR_INCLUSAO")->Clear();
        F(DataSet, "ID_MOTIVO_INATIVAR_ALTERACAO")->Clear();
    } else {
        // True when the reason exists, is active and has TIPO 'B'. The three cases are not told
        // apart, so an inactive reason is also reported as not found.
        const auto motivoAtivo = [&](const char* coluna) {
            core::Owned<db::TQuery> q(NovaQuery(this, {QStringLiteral("SELECT 1 "),
                                                       QStringLiteral("  FROM NORIX_MAT.MOTIVO_BLOQUEIO_MATERIAL "),
                                                       QStringLiteral(" WHERE ID_MOTIVO_BLOQUEIO_MATERIAL = :ID_MOTIVO_BLOQUEIO_MATERIAL"),
                                                       QStringLiteral("   AND ATIVO = 1"), QStringLiteral("   AND TIPO = 'B' ")}));
            q->ParamByName(QStringLiteral("ID_MOTIVO_BLOQUEIO_MATERIAL"))->SetAsFloat(F(DataSet, coluna)->AsFloat());
            q->Open();
            return !q->IsEmpty();
        };
        // The %1 is filled with "Inclusão" or "Alteração", so one text serves both reasons.
        const QString obrigatorio = QStringLiteral("Ao marcar a opção \"Utiliza Workflow para Produtos\", o Motivo Inativar %1 torna-se obrigatório");
        // Tested before the lookup: a null read as a number is 0 and would be reported as not
        // found instead of as missing.
        if (Nulo(DataSet, "ID_MOTIVO_INATIVAR_INCLUSAO"))
            recusa(obrigatorio.arg(QStringLiteral("Inclusão")), aviso, "edtMotivoInativarInclusao");
        if (!motivoAtivo("ID_MOTIVO_INATIVAR_INCLUSAO"))
            recusa(QStringLiteral("Atenção! Motivo Bloqueio Inclusão não localizado. Por favor verifique!"), aviso,
                   "edtMotivoInativarInclusao");
        if (Nulo(DataSet, "ID_MOTIVO_INATIVAR_ALTERACAO"))
            recusa(obrigatorio.arg(QStringLiteral("Alteração")), aviso, "edtMotivoInativarAlteracao");
        if (!motivoAtivo("ID_MOTIVO_INATIVAR_ALTERACAO"))
            recusa(QStringLiteral("Atenção! Motivo Bloqueio Alteração não localizado. Por favor verifique!"), aviso,
                   "edtMotivoInativarAlteracao");
    }

    // 67-69. Blocking at reception of traced materials.
    if (!Ligado(DataSet, "BRC_CONTROLE_QUALIDADE")) {
        // With quality control off, sector and reason are emptied as a whole, each with its code
        // and description, so the row keeps no half of a pair.
        for (const char* c : {"BRC_BLOQUEIO_RECEPCAO_SETOR", "DESCRICAO_BRC_BLOQ_REC_SETOR", "CODIGO_BRC_BLOQ_REC_SETOR",
                              "BRC_BLOQUEIO_RECEPCAO_MOTIVO", "DESCRICAO_BRC_BLOQ_REC_MOTIVO", "CODIGO_BRC_BLOQ_REC_MOTIVO"})
            F(DataSet, c)->SetAsString(QString());
    } else if (Vazio(DataSet, "BRC_BLOQUEIO_RECEPCAO_SETOR")) {
        // No control is passed to recusa, so the message itself names the tab and the section to
        // open. The sector is asked for before the reason.
        recusa(QStringLiteral("Atenção! É obrigatório informar o Setor Responsável, aba Normativa BRC -> Recepção de Materiais "
                              "Rastreados. Por favor verifique!"),
               aviso);
    } else if (Vazio(DataSet, "BRC_BLOQUEIO_RECEPCAO_MOTIVO")) {
        recusa(QStringLiteral("Atenção! É obrigatório informar o Motivo Bloqueio, aba Normativa BRC -> Recepção de Materiais "
                              "Rastreados. Por favor verifique!"),
               aviso);
    }

    // 70. Payable title of the rate differential.
    if (Ligado(DataSet, "GERAR_TITULO_PAGAR_DIFAL")) {
        // Given to each refusal in this block, so that the tab is opened before the control on it
        // is focused. It stays null when there is no editor.
        ui::TTabSheet* aba = d ? d->TbS_DIFAL : nullptr;
        // The option's name in the messages is the caption on screen, so the two cannot drift
        // apart. Without an editor the quotes in the message stay empty.
        const QString caixa = d ? d->Ckb_GerarTituloPagarDifal->Caption() : QString();
        const auto opcao = [&](const QString& fim) {
            return QStringLiteral("Atenção! Ao marcar a opção \"") + caixa + QLatin1Char('"') + fim;
        };
        if (Vazio(DataSet, "CODIGO_FORNECEDOR_DIFAL"))
            recusa(opcao(QStringLiteral(", o Fornecedor torna-se obrigatório!")), aviso, "Edt_CodigoFornecedorDifal", aba);
        if (Vazio(DataSet, "CODIGO_CONTA_CONTABIL_DIFAL"))
            recusa(opcao(QStringLiteral(", a Conta Contábil torna-se obrigatória!")), aviso, "Edt_ContaContabilDifal", aba);
        // Only P works without a cost object. For other values the account decides whether one is
        // needed, and for P an object left in the row is removed.
        if (F(DataSet, "BUSCA_TIPO_IMPOSTO_DIFAL")->AsString().trimmed() != QLatin1String("P")) {
            // The company goes into the text as the number it is.
            const QString empresa = QString::number(
                d && d->Q_Empresa->Active() ? d->Q_Empresa->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->AsInteger()
                                            : Inteiro(DataSet, "CODIGO_EMPRESA"));
            // The account counts when it is active, visible to finance, without child accounts,
            // and belongs either to this company or to one that lists this company as a branch.
            // The account itself is bound as a parameter, while the company number is part of the
            // text.
            core::Owned<db::TQuery> q(NovaQuery(
                this, {QStringLiteral("SELECT POSSUI_CENTRO_CUSTO, CODIGO_CONTA_CONTABIL    "),
                       QStringLiteral("   FROM NORIX_FIS.CONTA_CONTABIL CC "), QStringLiteral("  WHERE CC.ATIVA = 1 "),
                       QStringLiteral("    AND CC.VISIVEL_FINANCEIRO = 1 "),
                       QStringLiteral("    AND ((CC.CODIGO_EMPRESA =  ") + empresa + QStringLiteral(") OR    "),
                       QStringLiteral("    (CODIGO_EMPRESA IN (SELECT E.CODIGO_EMPRESA   "),
                       QStringLiteral("                          FROM NORIX_FIS.FILIAL E   "),
                       QStringLiteral("                         WHERE E.CODIGO_EMPRESA_FILIAL =  ") + empresa + QStringLiteral(" ))) "),
                       QStringLiteral("                           AND NORIX_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_CONTA_CONTABIL) = 0 "),
                       QStringLiteral("    AND CC.CONTA = :CONTA ")}));
            q->ParamByName(QStringLiteral("CONTA"))->SetAsFloat(F(DataSet, "CODIGO_CONTA_CONTABIL_DIFAL")->AsFloat());
            q->Open();
            // An object counts as missing when the column is 0 or null, and also when the edit on
            // screen is blank although the row still holds an earlier code.
            const bool semObjeto = Inteiro(DataSet, "CODIGO_OBJETO_CUSTO_DIFAL") == 0
                                || (d && d->Edt_CodigoObjetoCustoDifal->Text().trimmed().isEmpty());
            // An account that the query does not return reads as 0 here and so asks for no cost
            // object.
            if (q->FieldByName(QStringLiteral("POSSUI_CENTRO_CUSTO"))->AsInteger() == 1 && semObjeto)
                recusa(QStringLiteral("Atenção! É obrigatório informar um \"Objeto Custo\" para a \"Conta Contábil\"!"), aviso,
                       "Edt_CodigoObjetoCustoDifal", aba);
        } else if (!Vazio(DataSet, "CODIGO_OBJETO_CUSTO_DIFAL")) {
            // Code and description go together, so no description is left without its object.
            F(DataSet, "CODIGO_OBJETO_CUSTO_DIFAL")->Clear();
            F(DataSet, "DESCRICAO_OBJETO_CUSTO_DIFAL")->Clear();
        }
        if (Vazio(DataSet, "PREFIXO_DOCUMENTO_DIFAL"))
            recusa(opcao(QStringLiteral(", o Prefixo Documento torna-se obrigatória!")), aviso, "Edt_PrefixoDocumentoDifal", aba);
        // This box has to be on: 0 and null are both refused. New rows start with 1, so the
        // message appears only after it was turned off or for a row without a value.
        if (Inteiro(DataSet, "VENCIMENTO_PROXIMO_MES_DIFAL") == 0)
            recusa(opcao(QStringLiteral(", o ") + (d ? d->CkB_VencimentoProximoMesDifal->Caption() : QString())
                         + QStringLiteral(" torna-se obrigatório!")),
                   aviso, "CkB_VencimentoProximoMesDifal", aba);
    }

    // 71. Automatic or asked reimbursement.
    if (F(DataSet, "RESSARCIMENTO_AUTOMATICO")->AsString().trimmed() != QLatin1String("N")) {
        // Passed to the refusals below so that the reimbursement tab opens before the focus moves.
        // Null without an editor.
        ui::TTabSheet* aba = d ? d->TabS_Ressarcimento : nullptr;
        const std::tuple<const char*, const char*, const char*> exigidos[] = {
            {"CODIGO_EMPRESA_LOCAL", "É necessário informar a Empresa Local do Ressarcimento!", "Edt_CodigoEmpresaLocal"},
            {"CODIGO_ESPECIE_RESSARCIMENTO", "É necessário informar a Espécie do Ressarcimento!", "Edt_SequencialEspecieTitulo"},
            {"CONTA_CONTABIL", "É necessário informar a Conta Contábil do Ressarcimento!", "Edt_CodigoContaContabil"},
            {"ID_ESPECIE_COBRANCA", "É necessário informar a Espécie Cobrança do Ressarcimento!", "Edt_IdEspecieCobranca"},
        };
        // Blank text counts as missing here, not just null. The first column missing in table
        // order stops the save.
        for (auto [coluna, mensagem, controle] : exigidos)
            if (Vazio(DataSet, coluna))
                recusa(QString::fromUtf8(mensagem), info, controle, aba);
        // Bank and current account are asked for only with the collection type CO; for the others
        // they may stay empty.
        if (F(DataSet, "TIPO_ESPECIE_COBRANCA")->AsString() == QLatin1String("CO")) {
            // A bank of 0 counts as no bank, so a column filled with 0 is refused as well. The
            // current account below is treated alike, compared as text.
            if (Vazio(DataSet, "CODIGO_BANCO") || Numero(DataSet, "CODIGO_BANCO") == 0)
                recusa(QStringLiteral("É necessário informar o Banco do Ressarcimento!"), info, "Edt_CodigoBanco", aba);
            if (Vazio(DataSet, "NUMERO_CONTA_CORRENTE") || F(DataSet, "NUMERO_CONTA_CORRENTE")->AsString().trimmed() == QLatin1String("0"))
                recusa(QStringLiteral("É necessário informar a Conta Corrente do Ressarcimento!"), info,
                       "Edt_SequencialContaCorrente", aba);
        }
        if (Vazio(DataSet, "CODIGO_INDICE"))
            recusa(QStringLiteral("É necessário informar a Moeda do Ressarcimento!"), info, "Edt_Moeda", aba);
        // The one reimbursement column that is filled in instead of refused when it is blank.
        if (Vazio(DataSet, "PREFIXO_DOCUMENTO"))
            F(DataSet, "PREFIXO_DOCUMENTO")->SetAsString(QStringLiteral("RESSARCIMENTO /"));
        // New rows start with 0 in this column, so turning the reimbursement on forces the user to
        // enter a day.
        if (Inteiro(DataSet, "DIAS_VENCIMENTO") == 0)
            recusa(QStringLiteral("É necessário informar o Dia Vencimento do Ressarcimento!"), info, "SpE_DiaVencimento", aba);
    }
}

// ---- Server jobs ---------------------------------------------------------------------------------

namespace {

// Tells whether the server still has the job. The number goes into the text through qint64, since
// a plain conversion of a double switches to an exponent for large values: 1234567 would become
// 1.23457e+06.
bool JobExiste(core::TComponent* owner, double numero)
{
    core::Owned<db::TQuery> q(NovaQuery(owner, {QStringLiteral("  SELECT 1 QTDE          FROM DBA_JOBS       WHERE JOB = ")
                                                + QString::number(qint64(numero))}));
    q->Open();
    return !q->IsEmpty();
}

// The highest job number on the server, counting the jobs of every schema. An aggregate over no
// jobs gives one row with null, which reads as 0. Callers add 1 for a new number: while monitoring
// job 200000 is the highest, the next one is 200001.
double MaiorJob(core::TComponent* owner)
{
    core::Owned<db::TQuery> q(NovaQuery(owner, {QStringLiteral("  SELECT max(JOB) maior_job         FROM DBA_JOBS    ")}));
    q->Open();
    return q->IsEmpty() ? 0 : q->FieldByName(QStringLiteral("MAIOR_JOB"))->AsFloat();
}

// Removes the job through the notification package. The caller asks JobExiste first, so a number
// whose job has already gone is not passed here.
void DropJob(core::TComponent* owner, double numero)
{
    core::Owned<db::TQuery> q(NovaQuery(owner, {QStringLiteral("BEGIN                                         "),
                                                QStringLiteral("  NORIX.PKG_NOTIFICACAO.DROP_JOB_NOTIFICACAO(")
                                                    + QString::number(qint64(numero)) + QStringLiteral("); "),
                                                QStringLiteral("END;     ")}));
    q->ExecSQL();
}

// The first run of a daily per-company job: today at the hour, or tomorrow when that is past. It is
// written as the program writes dates, midnight as the date alone; the server's mask reads both, its
// separators matching any punctuation.
QString PrimeiraExecucao(double hora)
{
    // The server's clock is used and not the workstation's, because the server decides when the
    // job is due.
    const core::TDateTime agora = U_NORIX::DataHoraServidor();
    // The whole part of a date value is the day and the fraction is the time, so the hour is added
    // to today's midnight.
    core::TDateTime t{std::floor(agora.value) + hora};
    // Whole seconds, as the hour was entered.
    t.value = std::floor(t.value * 86400.0 + 0.5) / 86400.0;
    // Compared after the rounding, and only a later clock moves the day. At 14:00 an hour of 06:30
    // gives tomorrow at 06:30, while 18:00 gives today at 18:00.
    if (agora.value > t.value)
        t.value += 1;
    return core::DateTimeToStr(t);
}

// The work of a per-company job; the company goes in as the integer it is.
QString TrabalhoJob(const QString& rotina, double empresa)
{
    // Builds the block the job executes: the session's language settings, the routine with the
    // company as its argument, then a commit. For company 12 and the delivery routine, the call
    // reads norix_mat.pkg_ordem_compra.notificar_prazo_oc(12);
    return QStringLiteral(" begin   norix.set_nls_parameters;     ") + rotina + QLatin1Char('(')
         + QString::number(qint64(empresa)) + QStringLiteral(");") + QStringLiteral("    COMMIT;       ")
         + QStringLiteral(" end;             ");
}

void CriaJobEmpresa(core::TComponent* owner, double numero, double hora, const QString& trabalho)
{
    // The first run is written into the text and has to fit the mask 'dd-mm-yyyy hh24:mi:ss',
    // while number and work are bound. The interval sysdate + 1 asks for the next run one day
    // after the current one.
    core::Owned<db::TQuery> q(NovaQuery(
        owner, {QStringLiteral("  BEGIN                                          "),
                QStringLiteral("     NORIX.PKG_NOTIFICACAO.CRIAR_JOB_NOTIFICACAO(:job ,     to_date( '") + PrimeiraExecucao(hora)
                    + QStringLiteral("', 'dd-mm-yyyy hh24:mi:ss'), ' sysdate + 1', :p_what); "),
                QStringLiteral("  END;    ")}));
    q->ParamByName(QStringLiteral("job"))->SetAsFloat(numero);
    q->ParamByName(QStringLiteral("p_what"))->SetAsString(trabalho);
    q->ExecSQL();
}

// The common steps of both per-company jobs: nothing unless the option or the hour changed; the
// job that exists is dropped; with the option on, one is created at the hour.
template <class Hora>
void AgendarJobEmpresa(core::TComponent* owner, db::TDataSet& d, const char* opcao, const char* campoHora,
                       const char* campoNumero, const QString& rotina, Hora hora)
{
    // A row that is not in plain edit, such as a new one, counts as changed. In edit the old and
    // new values of the two columns decide: a save that changes only DIAS_REQUISICAO leaves the
    // cancelling job alone.
    const bool alterou = d.State() != db::dsEdit || F(d, campoHora)->Value() != F(d, campoHora)->OldValue()
                      || F(d, opcao)->Value() != F(d, opcao)->OldValue();
    if (!alterou)
        return;
    db::TField* numero = F(d, campoNumero);
    // Dropped before anything is created, so a changed hour does not leave two jobs for the
    // company. With the option now off this is the only step with an effect.
    if (!numero->IsNull() && JobExiste(owner, numero->AsFloat())) {
        DropJob(owner, numero->AsFloat());
        // Cleared so that the step below takes a fresh number, or, with the option off, so that
        // the row no longer refers to the dropped job.
        numero->Clear();
    }
    if (Inteiro(d, opcao) == 1) {
        // A number whose job is gone from the server is used again.
        const double job = numero->IsNull() ? MaiorJob(owner) + 1 : numero->AsFloat();
        // The hour is worked out only here, when a job is really created. Switching the option off
        // therefore never fails over an unreadable hour.
        CriaJobEmpresa(owner, job, hora(), TrabalhoJob(rotina, Numero(d, "CODIGO_EMPRESA")));
        // Stored after the creation has succeeded, so an error in it does not leave a number
        // without a job in the row.
        numero->SetAsFloat(job);
    }
}

} // namespace

void TF_Parametros_Materiais::AgendarJobPrazoEntrega(db::TDataSet& DataSet)
{
    // This hour column holds text such as 06:30 and not a fraction, so the function passed in
    // reads and converts it. AgendarJobEmpresa calls it only when it creates a job.
    AgendarJobEmpresa(this, DataSet, "ENVIA_NOTIF_PRAZO_ENTREGA", "HR_EXECUCAO_PRAZO_ENTREGA", "NUMERO_JOB_PRAZO_ENTREGA",
                      QStringLiteral("norix_mat.pkg_ordem_compra.notificar_prazo_oc"), [&] {
                          const QString texto = F(DataSet, "HR_EXECUCAO_PRAZO_ENTREGA")->AsString().trimmed();
                          const QStringList partes = texto.split(QLatin1Char(':'));
                          bool okHora = false, okMinuto = false;
                          const int h = partes.value(0).trimmed().toInt(&okHora);
                          const int m = partes.value(1).trimmed().toInt(&okMinuto);
                          // Repeats the limits of the editor's exit check, because a row can reach
                          // this point without the user having left that edit. The error stops the
                          // save.
                          if (partes.size() != 2 || !okHora || !okMinuto || h < 0 || h > 23 || m < 0 || m > 59)
                              throw core::EConvertError(QStringLiteral("'%1' is not a valid time").arg(texto));
                          // Minutes since midnight over the 1440 minutes of a day: 06:30 gives 390
                          // / 1440, about 0.2708.
                          return (h * 60 + m) / 1440.0;
                      });
    // The hour stays as the editor shows it.
    if (Detalhe && Detalhe->edtHoraPrazo->Text().trimmed() != QLatin1String(":")
        && !Detalhe->edtHoraPrazo->Text().trimmed().isEmpty())
        F(DataSet, "HR_EXECUCAO_PRAZO_ENTREGA")->SetAsString(Detalhe->edtHoraPrazo->Text().trimmed());
}

void TF_Parametros_Materiais::AgendarJobCancelamentoRequisicoes(db::TDataSet& DataSet)
{
    // The hour column already holds a fraction of a day, so it goes on as it is. A null hour would
    // read as midnight, but the check before this call has refused an empty one.
    AgendarJobEmpresa(this, DataSet, "CANCELAR_REQUISICAO_AUTOMATIC", "HR_EXECUCAO_CANCELAMENTO_REQ",
                      "NUMERO_JOB_CANCELAMENTO_REQ", QStringLiteral("norix_mat.pkg_requisicao.cancelar_requisicao_automatica"),
                      [&] { return Numero(DataSet, "HR_EXECUCAO_CANCELAMENTO_REQ"); });
}

// Keeps one reserve job for all companies, unlike the two per-company jobs. Changing the hour
// therefore concerns the others: the user is asked, their rows are updated, and the job is dropped
// and created again at the new hour. Switching the option off drops the job only when no other
// company is found to use it.
void TF_Parametros_Materiais::AgendarJobReservaPreventiva(db::TDataSet& DataSet)
{
    const bool editando = DataSet.State() == db::dsEdit;
    const bool ligado = Inteiro(DataSet, "GERA_RESERVA_PREVENTIVA") == 1;
    const double hora = Numero(DataSet, "HR_EXECUCAO_RESERVA");
    const QVariant horaAntiga = F(DataSet, "HR_EXECUCAO_RESERVA")->OldValue();
    // The hour to compare with, 0 for a new row or one that had no hour. It is replaced further
    // down when the user agrees to move the job of the other companies.
    double antiga = editando && !horaAntiga.isNull() && horaAntiga.isValid() ? horaAntiga.toDouble() : 0;

    // Closed first so that it runs again with this row's company. A result that is not empty is
    // taken below as the sign that other companies share the job.
    Q_ValidaJob->Close();
    Q_ValidaJob->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsFloat(Numero(DataSet, "CODIGO_EMPRESA"));
    Q_ValidaJob->ParamByName(QStringLiteral("TIPO"))->SetAsString(QStringLiteral("R"));
    Q_ValidaJob->Open();
    const bool outrasEmpresas = !Q_ValidaJob->IsEmpty();

    bool moverJob = false;
    // Asked only with the option on and an hour different from that of the others; joining at the
    // same hour raises no question.
    if (outrasEmpresas && ligado && hora != Q_ValidaJob->FieldByName(QStringLiteral("HORARIO_JOB"))->AsFloat()) {
        if (ui::MessageDlg(QStringLiteral("Atenção! Já existe um outro JOB cadastrado no horário: ")
                               + Q_ValidaJob->FieldByName(QStringLiteral("DESC_HR_EXECUCAO_JOB"))->AsString()
                               + QStringLiteral("  , deseja realmente alterar o horário do JOB?"),
                           ui::mtConfirmation, {ui::mbYes, ui::mbNo})
            != ui::mrYes)
            core::Abort();
        // From here on the comparison is with the hour the job really has. A new company with 0.25
        // joining a job at 0.5 gets antiga 0.5, so the hour counts as changed and the job is
        // moved.
        antiga = Q_ValidaJob->FieldByName(QStringLiteral("HORARIO_JOB"))->AsFloat();
        moverJob = true;
    }

    bool existe = false;
    double existente = 0;
    {
        // Finds the live job through any company's row. The join leaves out numbers stored in a
        // row whose job the server no longer has.
        core::Owned<db::TQuery> q(NovaQuery(
            this, {QStringLiteral("  SELECT JOB JOB                        FROM DBA_JOBS ,                          "
                                  "NORIX_MAT.PARAMETRO_MATERIAIS P        WHERE JOB =   P.NUMERO_JOB_RESERVA ")}));
        q->Open();
        if (!q->IsEmpty()) {
            existe = true;
            existente = q->FieldByName(QStringLiteral("JOB"))->AsFloat();
        }
    }

    // Four decimals of a day are about 8.6 seconds, enough to tell minutes apart while ignoring
    // rounding noise: 06:00 is 0.2500 and 06:01 is 0.2507.
    const bool horaMudou = QuatroCasas(hora) != QuatroCasas(antiga);
    // Runs when the job exists and the option is on, for an edited row only if the hour changed,
    // and for a new row in any case.
    if (existe && ligado && ((editando && horaMudou) || !editando)) {
        Q_AtualizaParametrosReserva->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsFloat(Numero(DataSet, "CODIGO_EMPRESA"));
        Q_AtualizaParametrosReserva->ParamByName(QStringLiteral("HR_EXECUCAO_RESERVA"))->SetAsFloat(hora);
        Q_AtualizaParametrosReserva->ExecSQL();
    }

    // A new company that moved the shared job to its hour moves the job too, not only the others' hours.
    if ((editando || moverJob) && horaMudou && existente != 0 && ligado) {
        // The old job goes first, since moving means dropping it and creating one at the new hour
        // further down.
        core::Owned<db::TQuery> q(NovaQuery(this, {QStringLiteral("BEGIN                                         "),
                                                   QStringLiteral("  NORIX.PKG_NOTIFICACAO.DROP_JOB_NOTIFICACAO(:numero_job); "),
                                                   QStringLiteral("END;     ")}));
        q->ParamByName(QStringLiteral("numero_job"))->SetAsFloat(existente);
        q->ExecSQL();
        F(DataSet, "NUMERO_JOB_RESERVA")->Clear();
        // Makes the steps below create a job. existente still holds the dropped number, but it is
        // used only while existe is true.
        existe = false;
    }

    // Asked after the drop, so the number just freed can come back: if 205 was the highest and was
    // dropped with 204 below it, the new number is 205 again.
    const double novo = MaiorJob(this) + 1;
    // With the option on the row takes the shared job's number, or the new one if there is no job.
    // With it off the number is left in place, because the last branch needs it to drop the job.
    if (ligado)
        F(DataSet, "NUMERO_JOB_RESERVA")->SetAsFloat(existe ? existente : novo);

    // Read back from the row, so that both branches below work with the number that will be saved.
    const double numero = Numero(DataSet, "NUMERO_JOB_RESERVA");
    if (numero != 0 && ligado) {
        if (!existe) {
            core::Owned<db::TQuery> q(NovaQuery(
                this, {QStringLiteral("  BEGIN                                          "),
                       QStringLiteral("     NORIX.PKG_NOTIFICACAO.CRIAR_JOB_NOTIFICACAO(:job , :p_nextDate, :p_interval , :p_what); "),
                       QStringLiteral("  END;    ")}));
            // The first run is always tomorrow at the hour, even when today's hour is still ahead;
            // the per-company jobs may start today. With 0.75 the job starts tomorrow at 18:00.
            q->ParamByName(QStringLiteral("p_nextDate"))
                ->SetAsDateTime(core::TDateTime{std::floor(U_NORIX::DataHoraServidor().value) + 1 + hora});
            // The fraction goes in as a number the server reads, with a point.
            q->ParamByName(QStringLiteral("p_interval"))
                ->SetAsString(QStringLiteral("trunc(SYSDATE) + 1 +  ") + QString::number(hora, 'g', 15));
            q->ParamByName(QStringLiteral("job"))->SetAsFloat(numero);
            // The work takes no company, so one run serves them all. This is why there is one
            // shared job and not one for each row.
            q->ParamByName(QStringLiteral("p_what"))
                ->SetAsString(QStringLiteral(" begin      NORIX_MAN.PKG_PREVENTIVA_EQUIPAMENTO.GERA_REQUISICAO_RESERVADO;     "
                                             "COMMIT;        end;             "));
            q->ExecSQL();
            // The other companies of the shared job follow it to its new number: left on the old
            // one, the last of them to switch the option off would drop a job that is gone and
            // leave this one running.
            core::Owned<db::TQuery> outras(NovaQuery(
                this, {QStringLiteral("UPDATE NORIX_MAT.PARAMETRO_MATERIAIS SET NUMERO_JOB_RESERVA = :NUMERO_JOB_RESERVA"),
                       QStringLiteral(" WHERE GERA_RESERVA_PREVENTIVA = 1 AND CODIGO_EMPRESA <> :CODIGO_EMPRESA")}));
            outras->ParamByName(QStringLiteral("NUMERO_JOB_RESERVA"))->SetAsFloat(numero);
            // The row being saved is left out, since its own number is set in the data set and
            // goes to the table with the post.
            outras->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsFloat(Numero(DataSet, "CODIGO_EMPRESA"));
            outras->ExecSQL();
        }
    } else if (!ligado && numero != 0 && !outrasEmpresas) {
        // Reached when the option is off, the row still knows a job and no other company shares
        // it. While others do, both the job and the number in this row stay.
        core::Owned<db::TQuery> q(NovaQuery(this, {QStringLiteral("BEGIN                                         "),
                                                   QStringLiteral("  NORIX.PKG_NOTIFICACAO.DROP_JOB_NOTIFICACAO(:JOB); "),
                                                   QStringLiteral("END;     ")}));
        q->ParamByName(QStringLiteral("JOB"))->SetAsFloat(numero);
        q->ExecSQL();
        // Forgotten only after the drop went through, so a later save does not try to drop the
        // same job again.
        F(DataSet, "NUMERO_JOB_RESERVA")->Clear();
    }
}

void TF_Parametros_Materiais::Q_ParametrosAfterPost(db::TDataSet& DataSet)
{
    // The monitoring job has one fixed number, 200000, for all companies, so there is no number to
    // keep in the row. This runs after the post and compares the saved option with what the server
    // has.
    const bool ligado = Inteiro(DataSet, "MONITORAR_PROCESSA_COMPRA") == 1;
    bool existe = false;
    {
        core::Owned<db::TQuery> q(NovaQuery(this, {QStringLiteral("  SELECT 1              FROM DBA_JOBS      WHERE JOB = 200000")}));
        q->Open();
        existe = !q->IsEmpty();
    }
    QString comando;
    // Created only if it is missing: a second company that turns monitoring on finds the job there
    // and changes nothing.
    if (!existe && ligado) {
        comando = QStringLiteral("BEGIN                                            NORIX.PKG_NOTIFICACAO.CRIAR_JOB_NOTIFICACAO; "
                                 "END;                                           ");
    } else if (existe && !ligado) {
        // The job goes only when no other company still has monitoring on. The saved row's company
        // is left out, since the question is about the others.
        core::Owned<db::TQuery> outras(NovaQuery(
            this, {QStringLiteral("select 1 from norix_mat.parametro_materiais where MONITORAR_PROCESSA_COMPRA = 1 and "
                                  "codigo_empresa <> :codigo_empresa")}));
        outras->ParamByName(QStringLiteral("codigo_empresa"))->SetAsFloat(Numero(DataSet, "codigo_empresa"));
        outras->Open();
        if (outras->IsEmpty())
            comando = QStringLiteral("BEGIN                                           NORIX.PKG_NOTIFICACAO.DROP_JOB_NOTIFICACAO; "
                                     "END;                                          ");
    }
    // No command means the server already matches the option, or others still need the job. The
    // message then stays empty, as the start of the save left it.
    if (comando.isEmpty())
        return;
    core::Owned<db::TQuery> q(NovaQuery(this, {comando}));
    // Executed before the message is set, so an error here does not leave a text announcing
    // success.
    q->ExecSQL();
    // Told once the row is applied: a save that fails after the post undoes the job too.
    MensagemMonitoramento = ligado ? QStringLiteral("Serviço de monitoramento CRIADO com sucesso! (Job 200000)")
                                   : QStringLiteral("Serviço de monitoramento EXCLUÍDO com sucesso! (Job 200000)");
}
