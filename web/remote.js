// The web remote's page: the wall as the program reports it over one
// WebSocket (the whole wall once, then every change), and commands posted
// with the token in a header. Texts come from the program's language,
// written into the page when it was served.
"use strict";

(function () {
  const TOKEN_KEY = "tafelton-token";
  const wallElement = document.getElementById("wall");
  const statusElement = document.getElementById("status");
  const cartElement = document.getElementById("cart");
  const messageElement = document.getElementById("message");
  const talkOverButton = document.getElementById("talkover");
  const favouritesList = document.getElementById("favourites");
  const buttons = [];
  let socket = null;
  let retryMs = 250;
  let talkOverEngaged = false;
  let messageTimer = 0;

  // On this computer the page carries its token; elsewhere its address
  // does (the code scanned from Live control), kept for later visits.
  function findToken() {
    const carried = document.querySelector('meta[name="tafelton-token"]').content;
    if (/^[0-9a-f]{32}$/.test(carried)) return carried;
    const match = /(?:^#|&)token=([0-9a-f]{32})/.exec(location.hash);
    if (match) {
      try { localStorage.setItem(TOKEN_KEY, match[1]); } catch (e) { /* private mode */ }
      return match[1];
    }
    try { return localStorage.getItem(TOKEN_KEY) || ""; } catch (e) { return ""; }
  }
  const token = findToken();

  function showMessage(text) {
    messageElement.textContent = text;
    messageElement.hidden = false;
    clearTimeout(messageTimer);
    messageTimer = setTimeout(() => { messageElement.hidden = true; }, 5000);
  }

  async function post(path, body) {
    try {
      const answer = await fetch(path, {
        method: "POST",
        headers: { "X-Tafelton-Token": token, "Content-Type": "application/json" },
        body: body === undefined ? "" : JSON.stringify(body),
        cache: "no-store",
        credentials: "omit",
      });
      if (answer.ok) return;
      let reason = answer.statusText;
      let code = "";
      try {
        const error = await answer.json();
        reason = error.error || reason;
        code = error.code || "";
      } catch (e) { /* not JSON */ }
      if (code === "empty_slot") return;  // as on the wall: nothing happens
      showMessage(code === "unsaved_changes" ? document.body.dataset.unsaved
                                             : document.body.dataset.refused.replace("%1", reason));
    } catch (e) {
      showMessage(document.body.dataset.refused.replace("%1", String(e)));
    }
  }

  // Black or white, whichever reads better on the slot's colour.
  function textColour(css) {
    const value = parseInt(css.slice(1), 16);
    const r = (value >> 16) & 255, g = (value >> 8) & 255, b = value & 255;
    return (0.299 * r + 0.587 * g + 0.114 * b) > 150 ? "#000000" : "#ffffff";
  }

  function buildWall() {
    for (let n = 1; n <= 30; ++n) {
      const button = document.createElement("button");
      button.type = "button";
      button.className = "slot empty";
      button.dataset.slot = String(n);
      button.textContent = String(n);
      button.addEventListener("click", () => post("/api/slots/" + n + "/press"));
      wallElement.appendChild(button);
      buttons.push(button);
    }
  }

  function showSlot(slot) {
    const button = buttons[slot.number - 1];
    if (!button) return;
    button.textContent = slot.caption;
    button.style.background = slot.colour;
    button.style.color = textColour(slot.colour);
    button.className = "slot " + slot.state + (slot.preListening ? " prelistening" : "");
    button.dataset.state = slot.state;
    button.dataset.secondsLeft = slot.secondsLeft === null ? "" : String(slot.secondsLeft);
  }

  function showFields(state) {
    cartElement.textContent = state.cart.name + (state.cart.unsaved ? " *" : "");
    talkOverButton.hidden = typeof state.talkover !== "boolean";
    talkOverEngaged = state.talkover === true;
    talkOverButton.setAttribute("aria-pressed", talkOverEngaged ? "true" : "false");
    favouritesList.replaceChildren();
    const none = document.createElement("option");
    none.value = "0";
    none.textContent = "";
    favouritesList.appendChild(none);
    for (const entry of state.favourites.entries) {
      const option = document.createElement("option");
      option.value = String(entry.number);
      option.textContent = entry.name;
      favouritesList.appendChild(option);
    }
    favouritesList.value = String(state.favourites.selected);
  }

  function setConnected(connected) {
    statusElement.className = connected ? "online" : "offline";
    document.body.classList.toggle("disconnected", !connected);
  }

  function connect() {
    const scheme = location.protocol === "https:" ? "wss://" : "ws://";
    socket = new WebSocket(scheme + location.host + "/api/events?token=" + token);
    socket.onopen = () => { retryMs = 250; };
    socket.onmessage = (event) => {
      let message;
      try { message = JSON.parse(event.data); } catch (e) { return; }
      if (message.type === "wall") {
        message.slots.forEach(showSlot);
        showFields(message);
        setConnected(true);
      } else if (message.type === "slot") {
        showSlot(message.slot);
      } else if (message.type === "state") {
        showFields(message);
      }
    };
    socket.onclose = () => {
      setConnected(false);
      // The program may be restarting: try again, a little less often each time.
      setTimeout(connect, retryMs);
      retryMs = Math.min(retryMs * 2, 2000);
    };
  }

  buildWall();
  document.getElementById("stopall").addEventListener("click", () => post("/api/stop_all"));
  talkOverButton.addEventListener("click", () => post("/api/talkover", { on: !talkOverEngaged }));
  favouritesList.addEventListener("change", () => {
    const number = favouritesList.value;
    if (number !== "0") post("/api/favourites/" + number + "/choose");
  });
  if (!token) {
    document.getElementById("notoken").hidden = false;
    setConnected(false);
    return;
  }
  setConnected(false);
  connect();
})();
