// U_NORIX: business lookups shared by several modules.
#include "globals/U_NORIX.h"
#include "globals/U_NORIX_Consulta.h"

#include "core/Exceptions.h"
#include "platform/ui/Application.h"

namespace U_NORIX {

using detail::NovaConsulta;

// An id without a row is not told apart from an inactive entity: the result is read with no
// IsEmpty test, and an empty result reads as 0, as VerificaPermissaoManifestoCTe relies on too.
int EntidadeAtiva(double idEntidade)
{
    auto query = NovaConsulta({QStringLiteral(" select ativa "),
                               QStringLiteral("   from norix_ven.entidade "),
                               QStringLiteral("  where id_entidade = :id_entidade ")});
    // The id travels as a bound parameter, so it needs none of the name checks that spliced text
    // does. It has to be set before Open, which runs the statement.
    query->ParamByName(QStringLiteral("id_entidade"))->SetAsFloat(idEntidade);
    query->Open();
    return query->FieldByName(QStringLiteral("ativa"))->AsInteger();
}

// Works as EntidadeAtiva does for another table, but hands the flag back as a double, so callers
// compare a floating value and not an int.
double LayoutExportacaoAtivo(double idLayoutExp)
{
    auto query = NovaConsulta(
        {QStringLiteral("SELECT ativo FROM norix_ven.layout_exp WHERE id_layout_exp = :id_layout_exp")});
    query->ParamByName(QStringLiteral("id_layout_exp"))->SetAsFloat(idLayoutExp);
    query->Open();
    return query->FieldByName(QStringLiteral("ativo"))->AsFloat();
}

// Chooses between two columns of the operation by the tax value: with valorImposto 0 the decode
// yields operacao_st_dief_sem, with 12.5 it yields operacao_st_dief. The result is an invalid
// QVariant when no operation matches, so callers must test for that before converting it.
QVariant OperacaoStDief(const QString& tiposNatureza, double codigoNatureza, double valorImposto)
{
    // The kinds are spliced because one bound parameter cannot stand for a whole IN list.
    // ListaDeLiterais raises core::Exception on text that is not a list of quoted literals, before
    // a query exists; 'DE', 'FE' becomes in ('DE', 'FE').
    auto query = NovaConsulta(
        {QStringLiteral(" SELECT decode(:p_valorImposto, 0, o.operacao_st_dief_sem, o.operacao_st_dief) "
                        "operacao_st_dief FROM norix_mat.natureza_operacao o WHERE o.tipo_natureza in (")
         + detail::ListaDeLiterais(tiposNatureza) + QStringLiteral(")")
         + QStringLiteral(" AND o.codigo_natureza_operacao = :p_codigo_natureza")});
    query->ParamByName(QStringLiteral("p_valorImposto"))->SetAsFloat(valorImposto);
    query->ParamByName(QStringLiteral("p_codigo_natureza"))->SetAsFloat(codigoNatureza);
    query->Open();
    // Just the first row is read and the statement has no ORDER BY, so if several kinds in the
    // list share the operation code, which one answers is not fixed.
    return query->IsEmpty() ? QVariant() : query->Fields(0)->Value();
}

// Besides answering, this tells the user why a category is refused, so it belongs where a message
// box may appear. A caller that gets false has no need to show a message of its own.
bool CategoriaPedidoAtiva(double categoria)
{
    // Category 0 passes as active with no query and no message; looked up, it would end in one of
    // the two refusals below unless a row numbered 0 were active.
    if (categoria == 0)
        return true;
    auto query = NovaConsulta({QStringLiteral(" Select Ativa "),
                               QStringLiteral("   from norix_ven.categoria_pedido "),
                               QStringLiteral("  where sequencial_categoria_pedido = :sequencial_categoria_pedido")});
    query->ParamByName(QStringLiteral("sequencial_categoria_pedido"))->SetAsFloat(categoria);
    query->Open();
    // Tested before the flag is read: an unregistered category would otherwise read as 0 and be
    // reported as deactivated, which is a different problem for the user to solve.
    if (query->IsEmpty()) {
        ui::Application->MessageBox(QStringLiteral("Categoria não cadastrada!"), QStringLiteral("Atenção"),
                                    ui::MB_OK | ui::MB_ICONWARNING);
        return false;
    }
    if (query->FieldByName(QStringLiteral("Ativa"))->AsInteger() == 0) {
        ui::Application->MessageBox(QStringLiteral("Atenção! Esta categoria está desativada!"),
                                    QStringLiteral("Atenção"), ui::MB_OK | ui::MB_ICONERROR);
        return false;
    }
    return true;
}

// A guard to call before the protected work: it returns normally when the user may go on and
// otherwise leaves by an exception, so there is no result to check.
void VerificaPermissaoManifestoCTe()
{
    // The nvl makes an employee row with a null permission count as allowed. It cannot help when
    // there is no row at all, so the two cases end differently: null gives 1 and passes, no row
    // gives 0 and is refused. User is the name of the database session's user.
    auto query = NovaConsulta({QStringLiteral("Select nvl(cte_permitir_faturar,1) cte_permitir_faturar"),
                               QStringLiteral("  from norix_rh.funcionario"),
                               QStringLiteral(" where username = TRIM(User) ")});
    query->Open();
    // A user without an employee row reads as 0: no permission.
    if (query->FieldByName(QStringLiteral("cte_permitir_faturar"))->AsInteger() == 0) {
        ui::MessageDlg(QStringLiteral("O seu Usuário não tem Permissão para Manifestar um CTe (Cadastro de "
                                      "Funcionário aba \"Permissões\" sub-aba \"CTe\". Por Favor Verifique!"),
                       ui::mtWarning, {ui::mbOK});
        // Raises the silent EAbort, so the caller's remaining steps are skipped. The reason has to
        // be shown before this, since the exception itself brings up no message.
        core::Abort();
    }
}

// The resource name must match whole, the API name just in part, both without regard to case:
// nomeApi "cte" finds an API named "Servico CTe". An API whose url is null counts as not
// configured, even when the resource is registered.
bool RecursoApiConfigurado(const QString& nomeApi, const QString& nomeRecurso)
{
    auto query = NovaConsulta({QStringLiteral("select 1"),
                               QStringLiteral("  from norix_mat.integracao_api ia"),
                               QStringLiteral(" inner join norix_mat.integracao_recurso ir"),
                               QStringLiteral("    on (ir.id_integracao_api = ia.id_integracao_api)"),
                               QStringLiteral(" where upper(ir.nome_recurso) = upper(:NomeRecurso)"),
                               QStringLiteral("   and upper(ia.nome) like '%' || upper(:nomeApi) || '%'"),
                               QStringLiteral("   and ia.url is not null")});
    query->ParamByName(QStringLiteral("NomeRecurso"))->SetAsString(nomeRecurso);
    query->ParamByName(QStringLiteral("nomeApi"))->SetAsString(nomeApi);
    query->Open();
    return !query->IsEmpty();
}

// Takes two steps, client to state and state to region, and gives empty text when the client's
// state is blank.
QString RegiaoCliente(double codigoCliente)
{
    auto cliente = NovaConsulta({QStringLiteral("Select uf"),
                                 QStringLiteral(" from Norix_Fin.Cliente "),
                                 QStringLiteral(" where codigo_cliente = :codigo_cliente ")});
    cliente->ParamByName(QStringLiteral("codigo_cliente"))->SetAsFloat(codigoCliente);
    cliente->Open();
    const QString uf = cliente->FieldByName(QStringLiteral("uf"))->AsString();
    // Trimming serves this test alone; the second query is bound with uf exactly as it was read.
    if (uf.trimmed().isEmpty())
        return QString();
    auto estado = NovaConsulta({QStringLiteral("Select codigo_regiao_uf "),
                                QStringLiteral("  from norix_mat.estado "),
                                QStringLiteral(" where uf = :uf ")});
    estado->ParamByName(QStringLiteral("uf"))->SetAsString(uf);
    estado->Open();
    return estado->FieldByName(QStringLiteral("codigo_regiao_uf"))->AsString();
}

// The decision is made by the package function, and its number is handed back uninterpreted. The
// parameters here come in another order than the function's arguments; binding by name keeps them
// matched, but a caller can swap the two leading texts without the compiler noticing.
int LiberaVencimentoPagar(const QString& numeroTitulo, const QString& usuarioLiberado, double empresa,
                          double fornecedor, core::TDateTime vencimento)
{
    auto query = NovaConsulta({QStringLiteral("select norix_fin.pkg_titulo_pagar.LiberacaoVencimentoPagar("),
                               QStringLiteral("         :codigo_empresa, :codigo_fornecedor, :numero_titulo,"),
                               QStringLiteral("         :usuario_liberado, :data_vencimento) liberacao"),
                               QStringLiteral("  from norix.dual")});
    query->ParamByName(QStringLiteral("codigo_empresa"))->SetAsFloat(empresa);
    query->ParamByName(QStringLiteral("codigo_fornecedor"))->SetAsFloat(fornecedor);
    query->ParamByName(QStringLiteral("numero_titulo"))->SetAsString(numeroTitulo);
    query->ParamByName(QStringLiteral("usuario_liberado"))->SetAsString(usuarioLiberado);
    query->ParamByName(QStringLiteral("data_vencimento"))->SetAsDateTime(vencimento);
    query->Open();
    return query->FieldByName(QStringLiteral("liberacao"))->AsInteger();
}

// The function is evaluated once for each row of config_norix and the first row is read, so the
// result depends on that table holding a row.
QString FormataNumeroTituloReceber(const QString& numeroTitulo, const QString& separador,
                                   const QString& formato, double parcela, double empresa)
{
    auto query = NovaConsulta({QStringLiteral("select norix_fin.pkg_titulo_receber.formatanumerotituloreceber("),
                               QStringLiteral("         :p_codigo_empresa, :p_numero_titulo, :p_parcela,"),
                               QStringLiteral("         :p_separador, :p_formato) retorno"),
                               QStringLiteral("  from norix.config_norix")});
    query->ParamByName(QStringLiteral("p_codigo_empresa"))->SetAsFloat(empresa);
    query->ParamByName(QStringLiteral("p_numero_titulo"))->SetAsString(numeroTitulo);
    query->ParamByName(QStringLiteral("p_parcela"))->SetAsFloat(parcela);
    query->ParamByName(QStringLiteral("p_separador"))->SetAsString(separador);
    query->ParamByName(QStringLiteral("p_formato"))->SetAsString(formato);
    query->Open();
    return query->FieldByName(QStringLiteral("retorno"))->AsString();
}

// Two conditions must both hold: the code is flagged in the table, and its last two digits are 02,
// 15, 53 or 61. So a flagged "102" gives true, while a flagged "160" gives false because 60 is not
// in the list.
bool CstTributacaoMonofasica(const QString& codigoSituacaoTributaria)
{
    auto query = NovaConsulta({QStringLiteral("select st.tributacao_monofasica "),
                               QStringLiteral("  from norix_fis.situacao_tributaria st "),
                               QStringLiteral(" where nvl(st.tributacao_monofasica,0) = 1 "),
                               QStringLiteral("   and st.codigo_situacao_tributaria   = :codigo_situacao_tributaria")});
    query->ParamByName(QStringLiteral("codigo_situacao_tributaria"))->SetAsString(codigoSituacaoTributaria);
    query->Open();
    // The query already filters on the flag, so finding a row is enough and its value is not read.
    // Codes under three characters are refused: "02" alone gives false, "002" can give true.
    if (query->IsEmpty() || codigoSituacaoTributaria.size() < 3)
        return false;
    bool numero = false;
    const int final = codigoSituacaoTributaria.right(2).toInt(&numero);
    // toInt reads base 10, so "02" becomes 2. An ending that is not a number, as in "1A5", is
    // turned into 0, which falls to the default and gives false.
    switch (numero ? final : 0) {
    case 2: case 15: case 53: case 61:
        return true;
    default:
        return false;
    }
}

// Asks by product, where CstTributacaoMonofasica asks by tax code. The package function's number
// is returned as it is, with tipo passed through unchecked.
int ProdutoTributacaoMonofasica(const QString& tipo, double sequencialProduto)
{
    auto query = NovaConsulta(
        {QStringLiteral("select norix_ven.pkg_produto_origem_combustivel.produto_tributacao_monofasica("),
         QStringLiteral("         :sequencial_produto, :tipo) tributacao_monofasica"),
         QStringLiteral("  from norix.dual")});
    query->ParamByName(QStringLiteral("sequencial_produto"))->SetAsFloat(sequencialProduto);
    query->ParamByName(QStringLiteral("tipo"))->SetAsString(tipo);
    query->Open();
    return query->FieldByName(QStringLiteral("tributacao_monofasica"))->AsInteger();
}

// The inner join drops a product that has no fiscal classification, so that case looks the same to
// the caller as an unknown product.
QString UnidadeTributavel(double sequencialProduto)
{
    auto query = NovaConsulta({QStringLiteral("select cf.unidade_tributavel  "),
                               QStringLiteral("  from norix_ven.produto p    "),
                               QStringLiteral(" inner join norix_fis.classificacao_fiscal cf "),
                               QStringLiteral("        on(p.id_classificacao_fiscal = cf.id_classificacao_fiscal) "),
                               QStringLiteral("where p.sequencial_produto = :sequencial_produto  ")});
    query->ParamByName(QStringLiteral("sequencial_produto"))->SetAsFloat(sequencialProduto);
    query->Open();
    return query->FieldByName(QStringLiteral("unidade_tributavel"))->AsString();
}

// Callers have the product's code while the package function wants its sequential number, so
// selecting from produto translates one into the other in the same statement. An unknown code
// yields no row: the function is not called and the result reads as 0.
int SomaIpiBaseCalculoIcms(const QString& codigoProduto, double codigoCliente, double categoriaPedido)
{
    auto query = NovaConsulta(
        {QStringLiteral("select p.sequencial_produto,"),
         QStringLiteral("       norix_mat.pkg_item_nota_servico.soma_ipi_base_calculo_icms("),
         QStringLiteral("         :sequencial_categoria_pedido, :codigo_cliente, p.sequencial_produto)"),
         QStringLiteral("         soma_ipi_base_calculo_icms"),
         QStringLiteral("  from norix_ven.produto p"),
         QStringLiteral(" where p.codigo_produto = :codigo_produto")});
    query->ParamByName(QStringLiteral("sequencial_categoria_pedido"))->SetAsFloat(categoriaPedido);
    query->ParamByName(QStringLiteral("codigo_cliente"))->SetAsFloat(codigoCliente);
    query->ParamByName(QStringLiteral("codigo_produto"))->SetAsString(codigoProduto);
    query->Open();
    return query->FieldByName(QStringLiteral("soma_ipi_base_calculo_icms"))->AsInteger();
}

} // namespace U_NORIX
