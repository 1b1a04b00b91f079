// "Start an agent": a Claude Code or OpenCode agent beside the session's lead, in a
// new herdr tab, as the lead's delegate. The products come from `agent.products`
// ("loading" until the catalog is gathered); full access is left to the zenip app.
import { call, MethodError } from "../api";
import { el } from "../dom";

interface Option {
  id: string;
  label: string;
}

interface Product {
  id: string;
  label: string;
  models: Option[];
  efforts: Option[];
  permissions: Option[];
}

interface Products {
  products: Product[];
  ready: boolean;
}

function choices(setting: string, options: Option[]): HTMLLabelElement {
  const select = el("select", { class: "ui-select agent-start-choice", "data-setting": setting, "aria-label": setting });
  select.append(el("option", { value: "" }, "default"));
  for (const option of options) {
    const node = el("option", { value: option.id }, option.label);
    if (setting === "permission" && option.id === "full") {
      node.disabled = true;
      node.title = "Only the zenip app gives an agent full access.";
    }
    select.append(node);
  }
  return el("label", { class: "agent-setting" }, setting, select);
}

export function drawStartForm(session: () => string | undefined): HTMLElement {
  const form = el("form", { class: "agent-start", hidden: "" });
  const open = el("button", { type: "button", class: "ui-button agent-start-open" }, "Start an agent");
  const status = el("p", { class: "agent-start-status", role: "status" });
  const box = el("div", { class: "agent-start-box" }, open, form, status);
  let products: Product[] = [];

  const drawProduct = (product: Product | undefined): void => {
    const picker = el("select", { class: "ui-select agent-start-product", "aria-label": "product" });
    for (const each of products) picker.append(el("option", { value: each.id }, each.label));
    if (product !== undefined) picker.value = product.id;
    picker.addEventListener("change", () => drawProduct(products.find((each) => each.id === picker.value)));
    const fields = product === undefined ? [] : [
      choices("model", product.models),
      choices("effort", product.efforts),
      ...(product.permissions.length > 0 ? [choices("permission", product.permissions)] : []),
    ];
    form.replaceChildren(picker, ...fields, el("button", { type: "submit", class: "ui-button agent-start-go" }, "Start"));
  };

  const load = async (): Promise<void> => {
    status.textContent = "loading";
    let answer = await call<Products>("agent.products", {});
    if (!answer.ready) answer = await call<Products>("agent.products", { wait: true });
    products = answer.products;
    status.textContent = products.length === 0 ? "No agent tool zenip can start is installed here." : "";
    drawProduct(products[0]);
    form.hidden = products.length === 0;
  };

  open.addEventListener("click", () => {
    void load().catch((error: unknown) => (status.textContent = String(error)));
  });
  form.addEventListener("submit", (event) => {
    event.preventDefault();
    const target = session();
    const product = form.querySelector<HTMLSelectElement>(".agent-start-product")?.value;
    if (target === undefined || product === undefined) return;
    const params: Record<string, string> = { session: target, product };
    for (const select of form.querySelectorAll<HTMLSelectElement>(".agent-start-choice")) {
      const setting = select.dataset["setting"];
      if (setting !== undefined && select.value !== "") params[setting] = select.value;
    }
    status.textContent = "starting…";
    call<{ name: string }>("agent.start", params).then(
      (answer) => {
        status.textContent = `${answer.name} started`;
        form.hidden = true;
      },
      (error: unknown) => (status.textContent = error instanceof MethodError ? error.message : String(error)),
    );
  });
  return box;
}
