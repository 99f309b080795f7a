// The payable title's posting rules: the events of the list query, which the detail window edits in
// place, so every window that edits a title runs them. The opening's criteria, the new title's
// defaults, the checks before a post, what follows a post, an edit and a scroll, the rules that
// refuse a deletion, the edit lock and the window of allowed issue dates.
#include "payables/U_Titulo_Pagar.h"

#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "core/Exceptions.h"

#include <QtGlobal>

using namespace U_NORIX;

namespace {

// Shared by two checks before a post: a code that matches no species, and a species the user has
// not been granted.
const QString MensagemEspecie = QStringLiteral("Espécie de título não permitida para o usuário! Por favor, verifique!");

// Each block BeforeOpen can turn on has to be listed here, since the opening starts by turning
// this whole list off. A block left out would stay active from one search to the next.
const QStringList BlocosCriterio = {
    QStringLiteral("CRITERIO-A"),  QStringLiteral("CRITERIO-B"),  QStringLiteral("CRITERIO-C"),
    QStringLiteral("CRITERIO-D"),  QStringLiteral("CRITERIO-E"),  QStringLiteral("CRITERIO-F"),
    QStringLiteral("CRITERIO-U"),  QStringLiteral("CRITERIO-U2"), QStringLiteral("CRITERIO-R"),
    QStringLiteral("CRITERIO-00"), QStringLiteral("CRITERIO-01"), QStringLiteral("CRITERIO-02"),
    QStringLiteral("CRITERIO-03"), QStringLiteral("CRITERIO-04"), QStringLiteral("CRITERIO-05"),
    QStringLiteral("CRITERIO-06"), QStringLiteral("CRITERIO-07"), QStringLiteral("CRITERIO-08"),
    QStringLiteral("CRITERIO-09"), QStringLiteral("CRITERIO-10"), QStringLiteral("CRITERIO-11"),
    QStringLiteral("CRITERIO-12"), QStringLiteral("CRITERIO-13")};

// A check that failed: its message, then the silent abort that keeps the record in edit.
[[noreturn]] void Recusa(const QString& mensagem, ui::TMsgDlgType tipo)
{
    // Callers write no return after this function, so it must not come back; otherwise they would
    // carry on as if the check had passed.
    ui::MessageDlg(mensagem, tipo, {ui::mbOK});
    core::Abort();
}

// Runs a query that yields a single value. Parameters are bound by position, so the list must
// follow the order in which the SQL names them; surplus entries on either side are left unset or
// ignored. No row gives an invalid variant, whereas a row gives its first column even if that is
// null, so callers that must catch both test isValid and isNull.
QVariant Valor(const QString& sql, const QVariantList& parametros)
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Regra"), sql));
    for (int i = 0; i < q->ParamCount() && i < parametros.size(); ++i)
        q->Params().Items(i)->SetValue(parametros.at(i));
    q->Open();
    return q->IsEmpty() ? QVariant() : q->Fields(0)->Value();
}

} // namespace

// Rebuilds the filter of the list before each opening: the criteria blocks go off, then the
// parameters and flags choose which come back. The user and company blocks are chosen before the
// split between a search by key and one by status, so they apply to both.
void TF_Titulo_Pagar::Q_TituloPagarBeforeOpen(db::TDataSet& DataSet)
{
    db::TQuery& q = *Q_TituloPagar;
    AtivaBlocosSQL(q, BlocosCriterio, false);
    q.ParamByName(QStringLiteral("HOJE"))->SetAsDateTime(sessao_.DataHora().dateOnly());
    const QString usuario = sessao_.Usuario().trimmed();
    q.ParamByName(QStringLiteral("USUARIO"))->SetAsString(usuario);

    Q_VisualizaTitulos->ParamByName(QStringLiteral("USERNAME"))->SetValue(usuario);
    // Opened and closed at each opening of the list, so a change in the user's setting takes
    // effect at the next search.
    Q_VisualizaTitulos->Open();
    const QVariant visualiza = Q_VisualizaTitulos->IsEmpty() ? QVariant() : Q_VisualizaTitulos->Fields(0)->Value();
    Q_VisualizaTitulos->Close();
    QStringList blocos;
    // No row, null and 0 all turn the block on; only a non-zero value leaves it off.
    if (!visualiza.isValid() || visualiza.toDouble() == 0)
        blocos << QStringLiteral("CRITERIO-U");
    blocos << QStringLiteral("CRITERIO-U2");
    if (q.ParamByName(QStringLiteral("EMPRESA"))->AsFloat() != 0)
        blocos << QStringLiteral("CRITERIO-E");
    if (q.ParamByName(QStringLiteral("RETORNO_PAGFOR"))->AsFloat() == 1)
        blocos << QStringLiteral("CRITERIO-R");
    // A list a caller drives without showing it lists the one title asked for by key, or none: the
    // title the caller inserts is then the only row, and one left unsaved leaves no other title
    // current for the caller to take as its own.
    if (q.ParamByName(QStringLiteral("CHAVE"))->AsFloat() != 0 || v_origem == QLatin1String("O")) {
        // The status boxes are not read on this path, so they do not narrow a search by key.
        blocos << QStringLiteral("CRITERIO-01");
    } else {
        // Six of the eight combinations choose blocks. ABERTO alone gives A and B, ABERTO with
        // VENCIDO gives A, ABERTO with LIQUIDADO gives F. All three together, or none, match no
        // branch, so no status block is turned on for them.
        const bool aberto = q.ParamByName(QStringLiteral("ABERTO"))->AsString() == QLatin1String("S");
        const bool liquidado = q.ParamByName(QStringLiteral("LIQUIDADO"))->AsString() == QLatin1String("S");
        const bool vencido = q.ParamByName(QStringLiteral("VENCIDO"))->AsString() == QLatin1String("S");
        if (aberto && !liquidado && !vencido)
            blocos << QStringLiteral("CRITERIO-A") << QStringLiteral("CRITERIO-B");
        else if (aberto && liquidado && !vencido)
            blocos << QStringLiteral("CRITERIO-F");
        else if (aberto && !liquidado && vencido)
            blocos << QStringLiteral("CRITERIO-A");
        else if (!aberto && liquidado && !vencido)
            blocos << QStringLiteral("CRITERIO-D");
        else if (!aberto && liquidado && vencido)
            blocos << QStringLiteral("CRITERIO-C");
        else if (!aberto && !liquidado && vencido)
            blocos << QStringLiteral("CRITERIO-A") << QStringLiteral("CRITERIO-C");
    }
    AtivaBlocosSQL(q, blocos, true);
    if (!Word_Search->Text().isEmpty())
        AplicaPesquisaRapida();
}

// Sets the display formats at each opening and enables printing only when there are rows.
// AfterInsert later copies the format VALOR gets here.
void TF_Titulo_Pagar::Q_TituloPagarAfterOpen(db::TDataSet& DataSet)
{
    for (const char* c : {"VALOR", "VALOR_TITULO", "VALOR_PAGO", "VALOR_LIQUIDO", "DESPESAS", "ABATIMENTO", "DESCONTO",
                          "MULTA", "MORA_DIARIA", "JUROS_MULTA", "JUROS_MORA", "DESCONTO_DIARIO", "VALOR_JUROS",
                          "VALOR_CARTEIRA", "TAXA_BOLETO", "VALOR_ATUALIZADO", "VALOR_ATUALIZADO_DOLAR", "VALOR_TOTAL",
                          "VALOR_LIQUIDO_DOLAR"})
        DataSet.FieldByName(QLatin1String(c))->DisplayFormat = QStringLiteral(",0.00");
    for (const char* c : {"VALOR_FECHAMENTO_CAMBIO", "VALOR_CAMBIO", "COTACAO_HOJE"})
        DataSet.FieldByName(QLatin1String(c))->DisplayFormat = QStringLiteral(",0.0000");
    // The listing prints what the grid shows.
    B_Print->SetEnabled(!DataSet.IsEmpty());
}

// Fills a new row with its defaults. The company is set first because the currency is looked up
// from it. Descriptions are fetched along with their codes, since a row being inserted has not
// been read from the database.
void TF_Titulo_Pagar::Q_TituloPagarAfterInsert(db::TDataSet& DataSet)
{
    const auto campo = [&](const char* nome) { return DataSet.FieldByName(QLatin1String(nome)); };
    // The key is drawn before the row is saved, so the checks before a post can already use it; a
    // cancelled insert leaves a gap in the sequence.
    campo("SEQUENCIAL_TITULO_PAGAR")->SetAsFloat(ProximaSequencia(QStringLiteral("NORIX_FIN.SQ_TITULO_PAGAR")));

    // With company 3 chosen in the combo the title starts with 3; no choice, or 0, falls back to
    // the current company.
    const double escolhida = Combo_Empresa->KeyValue().toDouble();
    const QVariant empresa = escolhida != 0 ? QVariant(escolhida) : EmpresaAtual();
    campo("CODIGO_EMPRESA")->SetValue(empresa);
    campo("RAZAO_SOCIAL_EMPRESA")->SetValue(BuscaValorCampo(QStringLiteral("NORIX_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"),
                                                            QStringLiteral("CODIGO_EMPRESA"), QString(), empresa));
    // This parameter is read for the current company, not for the one chosen in the combo. A
    // missing row and a null column both fall back to the current company.
    QVariant local = Valor(QStringLiteral("SELECT /*PRG #4043*/ CODIGO_EMPRESA_LOCAL_TIT_PAGAR FROM NORIX_FIN.PARAMETROS "
                                          "WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"),
                           {EmpresaAtual()});
    if (!local.isValid() || local.isNull())
        local = EmpresaAtual();
    campo("CODIGO_EMPRESA_LOCAL")->SetValue(local);
    campo("RAZAO_SOCIAL_LOCAL")->SetValue(BuscaValorCampo(QStringLiteral("NORIX_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"),
                                                          QStringLiteral("CODIGO_EMPRESA"), QString(), local));

    campo("CODIGO_USUARIO")->SetAsFloat(CodigoUsuarioBanco());
    // Origin D is what habilitarDataEmissao looks for, so a title left with it can come under the
    // issue date check when first posted.
    campo("ORIGEM")->SetAsString(QStringLiteral("D"));
    campo("USUARIO_CRIACAO")->SetAsString(UsuarioBanco());
    campo("MODALIDADE_PAGAMENTO")->SetAsString(QStringLiteral("00"));
    for (const char* c : {"VALOR", "VALOR_PAGO", "VALOR_LIQUIDO", "DESPESAS", "ABATIMENTO", "DESCONTO", "MULTA",
                          "MORA_DIARIA", "JUROS_MULTA", "JUROS_MORA", "DESCONTO_DIARIO", "VALOR_JUROS", "VALOR_CARTEIRA",
                          "TAXA_BOLETO", "VALOR_FECHAMENTO_CAMBIO"})
        campo(c)->SetAsFloat(0);
    campo("TIPO_DESCONTO")->SetAsString(QStringLiteral("P"));
    campo("DESC_TIPO_DESCONTO")->SetAsString(QStringLiteral("%"));

    // The species: of those the user may use, "DUP" first, then "TIT", then any other.
    core::Owned<db::TQuery> especie(CriaQuery(nullptr, QStringLiteral("Q_EspecieUsuario"), QStringLiteral(
        "SELECT /*PRG #4043*/ E.SEQUENCIAL_ESPECIE_TITULO, E.CODIGO_ESPECIE, E.DESCRICAO\n"
        "  FROM NORIX_FIN.ESPECIE_TITULO E, NORIX_FIN.ESPECIE_TITULO_USUARIO U\n"
        " WHERE U.ID_ESPECIE_TITULO = E.SEQUENCIAL_ESPECIE_TITULO AND U.USUARIO = UPPER(TRIM(:USUARIO))\n"
        " ORDER BY DECODE(E.CODIGO_ESPECIE, 'DUP', 1, 'TIT', 2, 3), E.SEQUENCIAL_ESPECIE_TITULO")));
    especie->ParamByName(QStringLiteral("USUARIO"))->SetAsString(UsuarioBanco());
    especie->Open();
    // A user without species still gets the row; the refusal comes at the post, from the species
    // checks.
    if (especie->IsEmpty()) {
        campo("SEQUENCIAL_ESPECIE_TITULO")->SetAsFloat(0);
        campo("CODIGO_ESPECIE")->SetAsString(QString());
    } else {
        campo("SEQUENCIAL_ESPECIE_TITULO")->SetValue(especie->FieldByName(QStringLiteral("SEQUENCIAL_ESPECIE_TITULO"))->Value());
        campo("CODIGO_ESPECIE")->SetValue(especie->FieldByName(QStringLiteral("CODIGO_ESPECIE"))->Value());
        campo("DESCRICAO_ESPECIE_TITULO")->SetValue(especie->FieldByName(QStringLiteral("DESCRICAO"))->Value());
    }

    // The company's currency; a company without one takes the national currency, so the title
    // keeps a currency the list can show it by.
    const QVariant indice = Valor(QStringLiteral("SELECT /*PRG #4043*/ NVL(E.CODIGO_INDICE, (SELECT MOEDA_NACIONAL FROM "
                                                 "NORIX.CONFIG_NORIX)) FROM NORIX_FIS.EMPRESA E WHERE E.CODIGO_EMPRESA = :EMPRESA"),
                                  {campo("CODIGO_EMPRESA")->Value()});
    campo("CODIGO_INDICE")->SetValue(indice);
    campo("DESCRICAO_INDICE")->SetValue(BuscaValorCampo(QStringLiteral("NORIX_FIN.INDICE"), QStringLiteral("DESCRICAO"),
                                                        QStringLiteral("CODIGO_INDICE"), QString(), indice));
    const QString formato = campo("VALOR")->DisplayFormat;
    for (const char* c : {"MULTA", "MORA_DIARIA", "DESPESAS", "ABATIMENTO"})
        campo(c)->DisplayFormat = formato;
    // Taken from the same clock as the check before the post, so the default lies at the upper end
    // of the allowed window.
    campo("DATA_EMISSAO")->SetAsDateTime(core::Date());
}

// Checks and completes the title before it is saved. The species comes early because the later
// grant check needs the id it resolves. A refusal aborts the post, but fields written up to that
// point, such as SEQUENCIAL_ESPECIE_TITULO or FAVORECIDO, keep their new values in the row being
// edited. Several checks read or change the detail window, so Detalhe must exist by the time a
// title is posted.
void TF_Titulo_Pagar::Q_TituloPagarBeforePost(db::TDataSet& DataSet)
{
    const auto campo = [&](const char* nome) { return DataSet.FieldByName(QLatin1String(nome)); };
    if (campo("MODALIDADE_PAGAMENTO")->IsNull())
        campo("MODALIDADE_PAGAMENTO")->SetAsString(QStringLiteral("00"));
    // A null name is taken to mean that the supplier code matched nothing usable.
    if (campo("RAZAO_SOCIAL_FORNECEDOR")->IsNull())
        Recusa(QStringLiteral("Fornecedor inexistente ou inativo!"), ui::mtError);

    // A code that names no species is refused with the species message, before the database
    // would refuse the title without one.
    const QVariant especie = BuscaValorCampo(QStringLiteral("NORIX_FIN.ESPECIE_TITULO"), QStringLiteral("SEQUENCIAL_ESPECIE_TITULO"),
                                             QStringLiteral("Codigo_especie"), QString(), campo("CODIGO_ESPECIE")->AsString());
    if (!especie.isValid() || especie.isNull()) {
        // Not done through Recusa, because the focus has to move after the message and before the
        // abort.
        ui::MessageDlg(MensagemEspecie, ui::mtError, {ui::mbOK});
        if (Detalhe->DBEdit15->CanFocus())
            Detalhe->DBEdit15->SetFocus();
        core::Abort();
    }
    // Rewritten from the code at each post, so a changed code cannot keep the id of the old
    // species.
    campo("SEQUENCIAL_ESPECIE_TITULO")->SetValue(especie);
    campo("FAVORECIDO")->SetAsString(
        Valor(QStringLiteral("SELECT /*PRG #4043*/ NORIX_FIN.DESCRICAO_TITULO(:CHAVE) FROM DUAL"),
              {campo("SEQUENCIAL_TITULO_PAGAR")->Value()})
            .toString()
            .left(40));

    const QString origem = campo("ORIGEM")->AsString();
    if (origem == QLatin1String("C")) {
        // The document has to be a whole number because it is bound as the enrolment id: " 120 "
        // is trimmed and passes, while "12A" raises a conversion error instead of going through
        // Recusa.
        bool inteiro = false;
        const QString documento = campo("DOCUMENTO")->AsString().trimmed();
        const int matricula = documento.toInt(&inteiro);
        if (!inteiro)
            throw core::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(documento));
        const QVariant achou = Valor(QStringLiteral("SELECT /*PRG #4043*/ 1 FROM NORIX_ACAD.MATRICULA M, NORIX_ACAD.SERIE S, "
                                                    "NORIX_ACAD.CURSO C WHERE S.ID_SERIE = M.ID_SERIE AND C.ID_CURSO = S.ID_CURSO "
                                                    "AND M.ID_MATRICULA = :MATRICULA AND C.CODIGO_EMPRESA = :EMPRESA"),
                                     {matricula, campo("CODIGO_EMPRESA")->Value()});
        if (!achou.isValid())
            Recusa(QStringLiteral("A matrícula informada não pertence a mesma empresa do título!"), ui::mtError);
    }

    // The limit on the due date applies only when the detail window has cost rows loaded.
    if (Detalhe->Q_Custo_Titulo_Pagar->Active() && !Detalhe->Q_Custo_Titulo_Pagar->IsEmpty()) {
        core::Owned<db::TQuery> prazo(CriaQuery(nullptr, QStringLiteral("Q_PrazoFuturo"), QStringLiteral(
            "SELECT /*PRG #4043*/ NVL(DIAS_VENCIMENTO_FUTURO_PAGAR, 0) LIMITE,\n"
            "       TRUNC(:DATA_VENCIMENTO) - TRUNC(:DATA_EMISSAO) DIAS\n"
            "  FROM NORIX_FIN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA_LOCAL")));
        prazo->ParamByName(QStringLiteral("DATA_VENCIMENTO"))->SetValue(campo("DATA_VENCIMENTO")->Value());
        // The type is stated for both dates because TRUNC accepts numbers as well as dates and a
        // null value carries no type of its own.
        prazo->ParamByName(QStringLiteral("DATA_VENCIMENTO"))->DataType = db::ftDateTime;
        prazo->ParamByName(QStringLiteral("DATA_EMISSAO"))->SetValue(campo("DATA_EMISSAO")->Value());
        prazo->ParamByName(QStringLiteral("DATA_EMISSAO"))->DataType = db::ftDateTime;
        prazo->ParamByName(QStringLiteral("CODIGO_EMPRESA_LOCAL"))->SetValue(campo("CODIGO_EMPRESA_LOCAL")->Value());
        prazo->Open();
        const double limite = prazo->IsEmpty() ? 0 : prazo->FieldByName(QStringLiteral("LIMITE"))->AsFloat();
        // A limit of 0, a null one or no parameter row means no limit. With 30, a title issued on
        // 01/03 may fall due on 31/03, which is 30 days, but not on 01/04, which is 31.
        if (limite > 0 && prazo->FieldByName(QStringLiteral("DIAS"))->AsFloat() > limite)
            Recusa(QStringLiteral("Data vencimento maior que ") + QString::number(limite, 'f', 0) + QStringLiteral(" dias!"),
                   ui::mtInformation);
    }

    core::Owned<db::TQuery> fornecedor(CriaQuery(nullptr, QStringLiteral("Q_FornecedorTitulo"), QStringLiteral(
        "SELECT /*PRG #4043*/ SITUACAO, ID_ENTIDADE FROM NORIX_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR")));
    fornecedor->ParamByName(QStringLiteral("CODIGO_FORNECEDOR"))->SetValue(campo("CODIGO_FORNECEDOR")->Value());
    fornecedor->Open();
    // A supplier code without a row skips both checks, and a supplier without an entity skips the
    // second.
    if (!fornecedor->IsEmpty()) {
        if (fornecedor->FieldByName(QStringLiteral("SITUACAO"))->AsString() == QLatin1String("I"))
            Recusa(QStringLiteral("ATENÇÃO: Este fornecedor está inativo !"), ui::mtError);
        const db::TField* entidade = fornecedor->FieldByName(QStringLiteral("ID_ENTIDADE"));
        if (!entidade->IsNull() && !EntidadeAtiva(entidade->AsFloat()))
            Recusa(QStringLiteral("Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de "
                                  "Entidades! "),
                   ui::mtError);
    }

    // A non-zero value in either exchange contract field exempts the title from needing
    // ID_CONTRATO.
    if (origem == QLatin1String("T") && campo("CONTRATO_CAMBIO")->AsFloat() == 0
        && campo("ID_CONTRATO_CAMBIO")->AsFloat() == 0) {
        if (campo("ID_CONTRATO")->AsFloat() == 0)
            Recusa(QStringLiteral("É necessário informar o contrato !"), ui::mtWarning);
        const QVariant contrato = Valor(QStringLiteral(
            "SELECT /*PRG #4043*/ 1 FROM NORIX_FIN.CONTRATO C, NORIX_FIN.TIPO_CONTRATO T\n"
            " WHERE T.ID_TIPO_CONTRATO = C.ID_TIPO_CONTRATO AND T.TIPO IN ('FO', 'DP', 'CG')\n"
            "   AND C.ID_CONTRATO = :ID_CONTRATO AND (C.CODIGO_FORNECEDOR IS NULL OR C.CODIGO_FORNECEDOR = :FORNECEDOR)"),
            {campo("ID_CONTRATO")->Value(), campo("CODIGO_FORNECEDOR")->Value()});
        // A contract with no supplier of its own is accepted for whichever supplier the title has;
        // one of a type outside the three listed is refused with this same message.
        if (!contrato.isValid())
            Recusa(QStringLiteral("Este contrato não pertence a este fornecedor !"), ui::mtWarning);
    }

    Q_Ocorrencias->Close();
    Q_Ocorrencias->ParamByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->SetValue(campo("SEQUENCIAL_TITULO_PAGAR")->Value());
    Q_Ocorrencias->Open();
    const double abatimento = Q_Ocorrencias->FieldByName(QStringLiteral("ABATIMENTO"))->AsFloat();
    // The occurrences decide the rebate, so a typed value is overwritten: 50 typed against 30
    // found becomes 30. The separate null test gets a value written even when the comparison alone
    // would see no difference.
    if (campo("ABATIMENTO")->AsFloat() != abatimento || campo("ABATIMENTO")->IsNull())
        campo("ABATIMENTO")->SetAsFloat(abatimento);

    // Closing before each run lets the same query answer for both companies in turn.
    const auto permitida = [this](const QVariant& empresa) {
        Q_ValidaEmpresa->Close();
        Q_ValidaEmpresa->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(empresa);
        Q_ValidaEmpresa->Open();
        return !Q_ValidaEmpresa->IsEmpty();
    };
    if (!permitida(campo("CODIGO_EMPRESA")->Value()))
        Recusa(QStringLiteral("Empresa não permitida para este usuário! "), ui::mtError);
    if (!permitida(campo("CODIGO_EMPRESA_LOCAL")->Value()))
        Recusa(QStringLiteral("Local de Cobrança não permitido para este usuário! "), ui::mtError);

    if (campo("DESCONTO")->AsFloat() != 0 && campo("DATA_DESCONTO")->IsNull()) {
        ui::MessageDlg(QStringLiteral("Foi informado Desconto para este Título mas não foi informado a Data Limite do "
                                      "Desconto. Por favor, verifique!"),
                       ui::mtError, {ui::mbOK});
        if (Detalhe->DBDateEdit4->CanFocus())
            Detalhe->DBDateEdit4->SetFocus();
        core::Abort();
    }

    const QVariant doUsuario = Valor(QStringLiteral("SELECT /*PRG #4043*/ 1 FROM NORIX_FIN.ESPECIE_TITULO_USUARIO "
                                                    "WHERE ID_ESPECIE_TITULO = :ESPECIE AND USUARIO = UPPER(TRIM(:USUARIO))"),
                                     {campo("SEQUENCIAL_ESPECIE_TITULO")->Value(), UsuarioBanco()});
    if (!doUsuario.isValid()) {
        ui::MessageDlg(MensagemEspecie, ui::mtError, {ui::mbOK});
        if (Detalhe->DBEdit15->CanFocus())
            Detalhe->DBEdit15->SetFocus();
        core::Abort();
    }

    // Only the percent sign gives P; other texts, and an empty field, give V.
    campo("TIPO_DESCONTO")->SetAsString(campo("DESC_TIPO_DESCONTO")->AsString() == QLatin1String("%") ? QStringLiteral("P")
                                                                                                    : QStringLiteral("V"));

    if (habilitarDataEmissao(DataSet)) {
        // Narrowed to 16 bits exactly as in habilitarDataEmissao, so the number that passed the
        // test there is the one counted with here.
        const int dias = qint16(Valor(QStringLiteral("SELECT /*PRG #4043*/ VALOR_N FROM NORIX_FIS.PARAMETRO_CONTABIL "
                                                     "WHERE NOME = 'p$dias_emissao_titulo_avulso'"),
                                      {})
                                    .toInt());
        const core::TDateTime hoje = core::Date();
        const core::TDateTime primeira(hoje.value - dias);
        const double emissao = campo("DATA_EMISSAO")->AsDateTime().dateOnly().value;
        // Both ends count: with dias = 5 on the 20th, the 15th and the 20th pass, while the 14th
        // and the 21st are refused. The time of day was dropped from the issue date, or today's
        // date with a time would compare above hoje.
        if (emissao >= primeira.value && emissao <= hoje.value) {
            Detalhe->DBDateEdit1->SetEnabled(false);
            Detalhe->DBDateEdit1->SetColor(ui::clBtnFace);
        } else {
            ui::Application->MessageBox(QStringLiteral("Data de Emissão não permitida!\r Informe uma data entre ")
                                            + core::DateToStr(primeira) + QStringLiteral(" e ") + core::DateToStr(hoje),
                                        QStringLiteral("Atenção"), ui::MB_OK | ui::MB_ICONWARNING);
            core::Abort();
        }
    }

    const db::TField* favorecido = campo("CODIGO_FAVORECIDO");
    if (favorecido->IsNull() || favorecido->AsFloat() <= 0) {
        campo("ID_CONTA_CORRENTE_ENTIDADE")->Clear();
    } else {
        // MIN settles on the lowest id when several accounts link the two entities, and yields
        // null when none does, so the field does not keep an account of an earlier payee.
        campo("ID_CONTA_CORRENTE_ENTIDADE")->SetValue(Valor(QStringLiteral(
            "SELECT /*PRG #4043*/ MIN(CCE.ID_CONTA_CORRENTE_ENTIDADE)\n"
            "  FROM NORIX_FIN.CONTA_CORRENTE_ENTIDADE CCE, NORIX_MAT.FORNECEDOR F, NORIX_MAT.FORNECEDOR FV\n"
            " WHERE F.CODIGO_FORNECEDOR = :FORNECEDOR AND FV.CODIGO_FORNECEDOR = :FAVORECIDO\n"
            "   AND CCE.ID_ENTIDADE = F.ID_ENTIDADE AND CCE.ID_ENTIDADE_FAVORECIDO = FV.ID_ENTIDADE"),
            {campo("CODIGO_FORNECEDOR")->Value(), favorecido->Value()}));
        // Only a payee changed on an existing title needs the approval check. The status is read
        // from the database, since it may have changed after the list was loaded.
        if (DataSet.State() == db::dsEdit && favorecido->Value() != favorecido->OldValue()) {
            const QVariant situacao = BuscaValorCampo(QStringLiteral("NORIX_FIN.TITULO_PAGAR"), QStringLiteral("SITUACAO_APROVACAO"),
                                                      QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), QString(),
                                                      campo("SEQUENCIAL_TITULO_PAGAR")->Value());
            if (situacao.toString() == QLatin1String("A"))
                Recusa(QStringLiteral("Atenção! O Favorecido não pode ser alterado com o Título Aprovado, caso necessário "
                                      "desfaça o processo de aprovação!"),
                       ui::mtError);
        }
    }
}

// Tells whether the issue date must fall in the allowed window. That takes a new row of origin D
// and a positive number of days; a missing parameter reads as 0, which switches the check off
// instead of narrowing it to today.
bool TF_Titulo_Pagar::habilitarDataEmissao(db::TDataSet& dataSet)
{
    if (dataSet.State() != db::dsInsert || dataSet.FieldByName(QStringLiteral("ORIGEM"))->AsString() != QLatin1String("D"))
        return false;
    const QVariant dias = Valor(QStringLiteral("SELECT /*PRG #4043*/ VALOR_N FROM NORIX_FIS.PARAMETRO_CONTABIL "
                                               "WHERE NOME = 'p$dias_emissao_titulo_avulso'"),
                                {});
    return qint16(dias.toInt()) > 0;
}

// The origin choices of the detail after a post and after an edit.
static void EscolhasOrigem(TF_Titulo_Pagar_Detalhe& detalhe, const QString& origem)
{
    ui::TDBRadioGroup* grupo = detalhe.RG_Origem;
    const auto desabilita = [grupo](int item) {
        if (item < grupo->Items()->Count())
            grupo->Buttons(item)->SetEnabled(false);
    };
    // Positions in the group depend on this setting: with it on, items 6, 7 and 2 are disabled,
    // otherwise 5, 6 and 2. Origin O disables the group as a whole in place of the first of these.
    // Nothing in this function enables a button again.
    const bool academico = LeConfiguracao(QStringLiteral("utiliza_academico")).toDouble() == 1;
    if (origem == QLatin1String("O"))
        grupo->SetEnabled(false);
    else
        desabilita(academico ? 6 : 5);
    desabilita(academico ? 7 : 6);
    desabilita(2);
    detalhe.desabilita_origem_avulso();
}

void TF_Titulo_Pagar::Q_TituloPagarAfterPost(db::TDataSet& DataSet)
{
    Detalhe->GeraCustoAposPost();
    // With replication on, a saved title that has a company gets its company edit and button
    // locked together in the detail window.
    if (LeConfiguracao(QStringLiteral("utiliza_replicacao_dados")).toDouble() == 1
        && !DataSet.FieldByName(QStringLiteral("CODIGO_EMPRESA"))->IsNull()) {
        Detalhe->DBEdit20->SetReadOnly(true);
        Detalhe->DBEdit20->SetColor(ui::clBtnFace);
        Detalhe->b_Empresa->SetEnabled(false);
    }
    EscolhasOrigem(*Detalhe, DataSet.FieldByName(QStringLiteral("ORIGEM"))->AsString());
}

// Brings the row up to date as editing starts, because the approval status or due date may have
// changed in the database since the list was opened. Only the fields named in the loop are
// refreshed; the others keep what the list loaded.
void TF_Titulo_Pagar::Q_TituloPagarAfterEdit(db::TDataSet& DataSet)
{
    DataSet.FieldByName(QStringLiteral("VALOR_LIQUIDO"))->DisplayFormat = QStringLiteral("##,###,##0.00");
    EscolhasOrigem(*Detalhe, DataSet.FieldByName(QStringLiteral("ORIGEM"))->AsString());
    core::Owned<db::TQuery> armazenado(CriaQuery(nullptr, QStringLiteral("Q_SituacaoTitulo"), QStringLiteral(
        "SELECT /*PRG #4043*/ SITUACAO_APROVACAO,\n"
        "       DECODE(SITUACAO_APROVACAO, 'N', 'Pendente', 'V', 'Vistado', 'A', 'Aprovado', 'R', 'Não Aprovado') SITUACAO,\n"
        "       DATA_VENCIMENTO\n"
        "  FROM NORIX_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR")));
    armazenado->ParamByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))
        ->SetValue(DataSet.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->Value());
    armazenado->Open();
    // A title with no stored row, such as one deleted meanwhile, keeps the values it has.
    if (armazenado->IsEmpty())
        return;
    for (const char* c : {"SITUACAO_APROVACAO", "SITUACAO", "DATA_VENCIMENTO"}) {
        db::TField* campo = DataSet.FieldByName(QLatin1String(c));
        const QVariant guardado = armazenado->FieldByName(QLatin1String(c))->Value();
        // Assigning only real differences keeps an up-to-date title from being written to just
        // because it was opened for editing.
        if (campo->Value() != guardado)
            campo->SetValue(guardado);
    }
}

void TF_Titulo_Pagar::Q_TituloPagarAfterScroll(db::TDataSet& DataSet)
{
    // The list can scroll before the detail window has been created.
    if (!Detalhe)
        return;
    const db::TField* ordem = DataSet.FieldByName(QStringLiteral("ID_ORDEM_VENDA"));
    // A title without an order gets an empty caption, so the text of the previous title does not
    // linger.
    Detalhe->lblOrdemVenda->SetCaption(
        ordem->IsNull() ? QString()
                        : BuscaValorCampo(QStringLiteral("NORIX_VEN.ORDEM_VENDA"), QStringLiteral("DESCRICAO"),
                                          QStringLiteral("ID_ORDEM_VENDA"), QString(), ordem->Value())
                              .toString());
}

// Refuses deletions in two stages, first by origin and then by approval records. A v_origem of O
// lifts only the first stage, so an approved title is still refused there when approval control is
// on.
void TF_Titulo_Pagar::Q_TituloPagarBeforeDelete(db::TDataSet& DataSet)
{
    const QString origem = DataSet.FieldByName(QStringLiteral("ORIGEM"))->AsString();
    if (v_origem != QLatin1String("O")
        && (origem == QLatin1String("M") || origem == QLatin1String("T") || origem == QLatin1String("A")
            || origem == QLatin1String("O")))
        Recusa(QStringLiteral("Atenção! Só é permitido excluir Títulos de Origem Notas de Entrada, Contratos, "
                              "Adiantamentos e Conversão por suas respectivas Telas!"),
               ui::mtInformation);
    if (LeConfiguracao(QStringLiteral("APROVACAO_PAGAMENTO")).toDouble() != 1)
        return;
    const auto conta = [&](const char* tipo) {
        return Valor(QStringLiteral("SELECT /*PRG #4043*/ COUNT(*) FROM NORIX_FIN.TITULO_PAGAR_APROVACAO "
                                    "WHERE SEQUENCIAL_TITULO_PAGAR = :CHAVE AND TIPO = :TIPO"),
                     {DataSet.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->Value(), QLatin1String(tipo)})
            .toDouble();
    };
    // The order settles which message appears: a title with both an A and a V record is reported
    // as approved.
    if (conta("A") > 0)
        Recusa(QStringLiteral("Atenção! Não é permitido excluir um título já aprovado!"), ui::mtInformation);
    if (conta("V") > 0)
        Recusa(QStringLiteral("Atenção! Não é permitido excluir um título já vistado!"), ui::mtInformation);
    if (conta("R") > 0)
        Recusa(QStringLiteral("Atenção! Não é permitido excluir um título reprovado!"), ui::mtInformation);
}

// A title with neither approval nor visto can be changed without further lookup. Otherwise the
// company's ALTERA_TITULO_PAGAR decides: 1 allows the change, while 0 or no row for the company
// locks the title.
bool TF_Titulo_Pagar::PodeAlterarTitulo()
{
    if (Q_TituloPagar->FieldByName(QStringLiteral("EXISTE_APROVACAO"))->AsFloat() <= 0
        && Q_TituloPagar->FieldByName(QStringLiteral("EXISTE_VISTO"))->AsFloat() <= 0)
        return true;
    Q_BloqueiaAlteracaoTitulo->Close();
    Q_BloqueiaAlteracaoTitulo->ParamByName(QStringLiteral("CODIGO_EMPRESA"))
        ->SetValue(Q_TituloPagar->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value());
    Q_BloqueiaAlteracaoTitulo->Open();
    return !Q_BloqueiaAlteracaoTitulo->IsEmpty()
           && Q_BloqueiaAlteracaoTitulo->FieldByName(QStringLiteral("ALTERA_TITULO_PAGAR"))->AsFloat() != 0;
}
