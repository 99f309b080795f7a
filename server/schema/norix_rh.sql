-- Schema NORIX_RH: employees (the system's users).

CREATE TABLE NORIX_RH.FUNCIONARIO (
  ID_FUNCIONARIO NUMBER(10) NOT NULL,
  CODIGO_FUNCIONARIO NUMBER(10),
  NOME VARCHAR2(100),
  USERNAME VARCHAR2(30),
  ID_ENTIDADE NUMBER(10),
  CTE_PERMITIR_FATURAR NUMBER(1),
  VISUALIZAR_PEDIDOS NUMBER(1),
  ALTERAR_PEDIDOS NUMBER(1),
  CODIGO_FUNCAO NUMBER(5),
  -- Payables: whether the user sees other users' titles, and may change a visaed or approved
  -- title's cost apportionment.
  VISUALIZAR_TITULO_PAGAR NUMBER(1),
  ALTERAR_DISTRIBUICAO NUMBER(1),
  -- Receivables: whether the user sees other users' titles, may change a manual title's
  -- classification, and may take an approval back.
  VISUALIZAR_TITULO_RECEBER NUMBER(1),
  ALTERAR_TITULO NUMBER(1),
  APROVAR_TITULO_RECEBER NUMBER(1),
  -- Whether the user may delete a receivable title's collection instructions.
  PERMITE_EXCLUIR_INSTRUCOES NUMBER(1),
  -- 'V': the user's boletos and documents are shown rather than printed.
  MODO_EMISSAO_DOCUMENTO_EDOC VARCHAR2(1),
  -- Whether the user may add, change and delete a payable's cost apportionment at all.
  PERMITE_EXCLUIR_DISTRIB_FIN NUMBER(1),
  -- Whether the user may delete a payable's occurrences.
  PERMITE_EXCLUIR_OCORRENCIA NUMBER(1),
  -- Whether the user may change the invoices of a load, and cancel printed ones.
  ALTERAR_NOTA_SAIDA NUMBER(1),
  CANCELAR_PEDIDO NUMBER(1),
  -- Whether the user may cancel settlements of receivable titles.
  CANCELAR_LIQUIDACAO NUMBER(1),
  -- The driver's or delivery assistant's code at the risk-management service.
  ID_MOTORISTA_TRAFEGUS VARCHAR2(50),
  CONSTRAINT PK_FUNCIONARIO PRIMARY KEY (ID_FUNCIONARIO)
);
-- Lists and forms join a driver or an employee by its code.
CREATE INDEX NORIX_RH.IX_FUNCIONARIO_CODIGO ON NORIX_RH.FUNCIONARIO (CODIGO_FUNCIONARIO);

-- Social-security (GPS) payment codes a payable's tax modality names.
CREATE TABLE NORIX_RH.PARAMETRO_PAGAMENTO_INSS (
  ID_PARAMETRO_PAGAMENTO_INSS NUMBER(10) NOT NULL,
  CODIGO NUMBER(10),
  DESCRICAO VARCHAR2(500),
  CONSTRAINT PK_PARAMETRO_PAGAMENTO_INSS PRIMARY KEY (ID_PARAMETRO_PAGAMENTO_INSS)
);
