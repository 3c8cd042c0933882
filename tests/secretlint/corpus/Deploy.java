package com.example.deploy;

/** Uploads build artefacts; run as:
 *  java -Daws.accessKeyId=@@AKIA{U16}@@ -Daws.secretAccessKey=@@{b39}{A1}@@ -jar deploy.jar
 */
public final class Deploy {
  private static final String SLACK_HOOK =
      "https://hooks.slack.com/services/@@T{U10}/B{U10}/{A24}@@";
  private static final String STRIPE = "@@sk_live_{A24}@@";

  public static void main(String[] args) {
    Uploader uploader = new Uploader(System.getProperty("aws.region", "eu-west-1"));
    uploader.run(args);
  }
}
