// Shows the scroll driver's current text. The timer runs for as long as the page is loaded,
// also while the window is hidden between captures, so a shown pill is at most one poll old.
const shown = document.getElementById("t");
const pollMs = 250;

async function poll() {
  try {
    const text = await window.glimra.invoke("hud_text");
    // An empty text means nothing new to say.
    if (typeof text === "string" && text !== "" && text !== shown.textContent) {
      shown.textContent = text;
    }
  } catch {
    // The next tick asks again.
  }
}

setInterval(poll, pollMs);
