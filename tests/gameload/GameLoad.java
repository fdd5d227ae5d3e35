// Loads sound lists the way the game loads one, for the tests that hold the
// program's warnings against it: the game's JSON library (Gson) reads the
// list, not lenient, into a map of entries, each read as the game reads an
// entry and its sounds, and any failure there drops the whole file; then
// the entries are registered in the order they first stand, and a key the
// game cannot load or an entry that is null stops the registering there.
//
// Reads lists from standard input, each as its length in bytes on a line of
// its own and then its bytes, and writes one verdict a line for each:
// "whole" (every entry loads), "none" (the file is dropped) or "upto K"
// (the first K entries load, the rest do not). Given --entries, each
// verdict is followed on its line by the entries loaded, in the order the
// game registers them, each after a tab as KEY, " replace" where its
// "replace" is true, and the names of its sounds: " [a,b]".
import com.google.gson.Gson;
import com.google.gson.JsonArray;
import com.google.gson.JsonElement;
import com.google.gson.JsonObject;
import com.google.gson.JsonPrimitive;
import com.google.gson.TypeAdapter;
import com.google.gson.stream.JsonReader;
import com.google.gson.stream.JsonToken;
import java.io.BufferedOutputStream;
import java.io.ByteArrayInputStream;
import java.io.DataInputStream;
import java.io.InputStreamReader;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.util.LinkedHashMap;
import java.util.Map;

public class GameLoad {
    static final TypeAdapter<JsonElement> ELEMENT = new Gson().getAdapter(JsonElement.class);

    // A failure while the file is read: the game drops all of it.
    static class Refused extends RuntimeException {
        Refused(String why) { super(why); }
    }

    static boolean namespaceChars(String s) {
        for (int i = 0; i < s.length(); i++) {
            char c = s.charAt(i);
            if (!(c >= 'a' && c <= 'z' || c >= '0' && c <= '9' || c == '_' || c == '.' || c == '-'))
                return false;
        }
        return true;
    }

    static boolean pathChars(String s) {
        for (int i = 0; i < s.length(); i++) {
            char c = s.charAt(i);
            if (!(c >= 'a' && c <= 'z' || c >= '0' && c <= '9' || c == '/' || c == '_' || c == '.' || c == '-'))
                return false;
        }
        return true;
    }

    // A sound's name as the game makes a location of it: [namespace:]path.
    static void location(String name) {
        int colon = name.indexOf(':');
        String ns = colon >= 1 ? name.substring(0, colon) : "minecraft";
        String path = colon >= 0 ? name.substring(colon + 1) : name;
        if (!namespaceChars(ns) || !pathChars(path))
            throw new Refused("bad location " + name);
    }

    // The game's helpers: a field's value of the kind asked for, or a failure.
    static String asString(JsonElement e) {
        if (!e.isJsonPrimitive())
            throw new Refused("not a string");
        return e.getAsString();
    }

    static boolean asBoolean(JsonElement e) {
        if (!e.isJsonPrimitive())
            throw new Refused("not a boolean");
        return e.getAsBoolean();
    }

    static JsonPrimitive asNumber(JsonElement e) {
        if (!e.isJsonPrimitive() || !e.getAsJsonPrimitive().isNumber())
            throw new Refused("not a number");
        return e.getAsJsonPrimitive();
    }

    static void sound(JsonElement e) {
        if (e.isJsonPrimitive() && e.getAsJsonPrimitive().isString()) {
            location(e.getAsString());
            return;
        }
        if (!e.isJsonObject())
            throw new Refused("a sound that is not an object");
        JsonObject o = e.getAsJsonObject();
        if (!o.has("name"))
            throw new Refused("no name");
        String name = asString(o.get("name"));
        if (o.has("type")) {
            String type = asString(o.get("type"));
            if (!type.equals("file") && !type.equals("event"))
                throw new Refused("bad type");
        }
        if (o.has("volume") && !(asNumber(o.get("volume")).getAsFloat() > 0.0F))
            throw new Refused("bad volume");
        if (o.has("pitch") && !(asNumber(o.get("pitch")).getAsFloat() > 0.0F))
            throw new Refused("bad pitch");
        if (o.has("weight") && !(asNumber(o.get("weight")).getAsInt() > 0))
            throw new Refused("bad weight");
        if (o.has("preload"))
            asBoolean(o.get("preload"));
        if (o.has("stream"))
            asBoolean(o.get("stream"));
        if (o.has("attenuation_distance"))
            asNumber(o.get("attenuation_distance")).getAsInt();
        location(name);
    }

    static void entry(JsonElement e) {
        if (!e.isJsonObject())
            throw new Refused("an entry that is not an object");
        JsonObject o = e.getAsJsonObject();
        if (o.has("replace"))
            asBoolean(o.get("replace"));
        if (o.has("subtitle"))
            asString(o.get("subtitle"));
        if (o.has("sounds")) {
            JsonElement sounds = o.get("sounds");
            if (!sounds.isJsonArray())
                throw new Refused("sounds that is not an array");
            for (JsonElement s : (JsonArray) sounds)
                sound(s);
        }
    }

    static boolean listEntries = false;

    // The entries loaded, as the --entries line gives them.
    static String described(Map<String, JsonElement> entries, int count) {
        StringBuilder text = new StringBuilder();
        int n = 0;
        for (Map.Entry<String, JsonElement> e : entries.entrySet()) {
            if (n++ == count)
                break;
            JsonObject o = e.getValue().getAsJsonObject();
            text.append('\t').append(e.getKey());
            if (o.has("replace") && o.get("replace").getAsBoolean())
                text.append(" replace");
            text.append(" [");
            if (o.has("sounds")) {
                int k = 0;
                for (JsonElement s : (JsonArray) o.get("sounds")) {
                    if (k++ > 0)
                        text.append(',');
                    text.append(s.isJsonObject() ? s.getAsJsonObject().get("name").getAsString()
                                                 : s.getAsString());
                }
            }
            text.append(']');
        }
        return text.toString();
    }

    static String verdict(byte[] list) {
        Map<String, JsonElement> entries = new LinkedHashMap<>();
        try {
            JsonReader reader = new JsonReader(
                new InputStreamReader(new ByteArrayInputStream(list), StandardCharsets.UTF_8));
            reader.setLenient(false);
            reader.beginObject();
            while (reader.hasNext()) {
                String key = reader.nextName();
                JsonElement value = ELEMENT.read(reader);
                if (value.isJsonNull())
                    value = null;
                else
                    entry(value);
                // A key may stand again where its value before was null.
                if (entries.put(key, value) != null)
                    throw new Refused("duplicate key " + key);
            }
            reader.endObject();
        } catch (Exception failure) {
            return "none";
        }
        int loaded = 0;
        for (Map.Entry<String, JsonElement> e : entries.entrySet()) {
            if (!pathChars(e.getKey()) || e.getValue() == null)
                return "upto " + loaded + (listEntries ? described(entries, loaded) : "");
            loaded++;
        }
        return "whole" + (listEntries ? described(entries, loaded) : "");
    }

    public static void main(String[] args) throws Exception {
        listEntries = args.length > 0 && args[0].equals("--entries");
        DataInputStream in = new DataInputStream(System.in);
        PrintStream out = new PrintStream(new BufferedOutputStream(System.out), false, "UTF-8");
        StringBuilder number = new StringBuilder();
        for (;;) {
            int c = in.read();
            if (c < 0)
                break;
            if (c != '\n') {
                number.append((char) c);
                continue;
            }
            byte[] list = new byte[Integer.parseInt(number.toString())];
            number.setLength(0);
            in.readFully(list);
            out.println(verdict(list));
            out.flush();
        }
        out.flush();
    }
}
